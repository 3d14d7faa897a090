#pragma once
// The realtime-database client, so far its version check. It talks to its back end through
// IRealtimeDatabase; the first back end is the embedded store, which starts with an empty
// tree.

#include <memory>

#include "engine/core/action.h"
#include "game/base/singleton.h"
#include "game/online/realtime_database.h"

namespace tharnvale {

class RealtimeDbProcessor final : public Singleton<RealtimeDbProcessor> {
public:
    RealtimeDbProcessor();

    void SetDatabase(std::unique_ptr<IRealtimeDatabase> database);

    // Answers through the application object's queue with the stored version (0 when
    // absent); a failed read requests the disconnected state instead and never answers.
    void CheckVersion(engine::Action<int> version);

protected:
    void Awake() override;

private:
    std::unique_ptr<IRealtimeDatabase> database_;
};

}  // namespace tharnvale
