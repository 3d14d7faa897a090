#include "game/world/global_fog_master.h"

#include <atomic>

#include "engine/core/log.h"
#include "game/characters/world_entry.h"

namespace tharnvale {

namespace {

std::atomic<int> prepared{0};

const bool hookSet = [] {
    WorldEntry::SetPrepareFogs([] { GlobalFogMaster::PrepareFogs(); });
    return true;
}();

}  // namespace

void GlobalFogMaster::PrepareFogs() {
    ++prepared;
    engine::Log::Debug("[stand-in] GlobalFogMaster.PrepareFogs");
}

int GlobalFogMaster::preparedCount() {
    return prepared.load();
}

}  // namespace tharnvale
