#pragma once
// The camera, reduced to what the settings routine calls: the rig and its states come with
// the camera subsystem. It counts the reloads so the settings can be seen to reach it.

#include "game/base/singleton.h"

namespace tharnvale {

class CameraProccesor final : public Singleton<CameraProccesor> {
public:
    void ReApplyConfig() { ++reapplied_; }
    int reappliedCount() const { return reapplied_; }

private:
    int reapplied_ = 0;
};

}  // namespace tharnvale
