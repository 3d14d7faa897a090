#pragma once
// The scene's master of boss fog walls and gates, as a stand-in until the world objects come:
// PrepareFogs only logs. Linking it sets the world entry's fog hook, so entering the open
// world or the single arena reaches it.

namespace tharnvale {

class GlobalFogMaster {
public:
    // Opens the fog walls of beaten bosses and the gates the progress has reached.
    static void PrepareFogs();
    static int preparedCount();
};

}  // namespace tharnvale
