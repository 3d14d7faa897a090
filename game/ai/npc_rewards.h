#pragma once
// Where an NPC's death puts what it gives the local player: gold and experience on the
// player's record, kept items in a loot bag. The progression operations take the rewards
// by default; the world's loot bags install their placing. Tests put recorders in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/ai/npc_rules.h"

namespace tharnvale {

struct NpcRewards {
    std::function<void(int gold)> addGold;
    std::function<void(std::uint32_t exp)> addExp;
    // The bag of a kill (its id, the rows kept, where it lies); none: the rows are logged.
    std::function<void(const std::string& guid, const std::vector<DropRow>& loot,
                       const engine::Vector3& at)>
        placeLoot;

    // What the game uses: the player operations, and the bag placing once installed.
    static NpcRewards& Current();
    // Back to the player operations and no bag.
    static void Reset();
};

}  // namespace tharnvale
