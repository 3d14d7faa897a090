/*
 * Keeps the one shared set of reward functions, built on first use.
 */
#include "game/ai/npc_rewards.h"

#include "game/progression/player_entity_operator.h"

namespace tharnvale {
namespace {

// placeLoot stays empty, so callers must test it: calling an empty std::function throws.
NpcRewards Defaults() {
    NpcRewards r;
    r.addGold = [](int gold) { PlayerEntityOperator::AddGold(gold); };
    r.addExp = [](std::uint32_t exp) { PlayerEntityOperator::AddExp(exp, true); };
    return r;
}

}  // namespace

NpcRewards& NpcRewards::Current() {
    static NpcRewards rewards = Defaults();
    return rewards;
}

void NpcRewards::Reset() {
    Current() = Defaults();
}

}  // namespace tharnvale
