#pragma once
// The NPC's own rules as values: its combo budget, the online damage scale, the HP re-set
// after a hit, the reward gates at death and the roll of its drops and gold. The NPC
// character applies them; kept apart so each rule is checked on its own.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/random.h"

namespace tharnvale {

// Hits the NPC may strike before it must wait, and the wait.
struct ComboBudget {
    // The lower bound of a refill wait after a spent budget (seconds).
    static constexpr float kMinRefill = 3;

    int hitCounter = 2;
    float restoreHitCounter = 0;
    float _timeRestoreHitCounter = 0;
    int _maxComboAttack = 0;

    // Empty at set-up: the first combo comes `restoreSeconds` after.
    void SetUp(int maxCombo, float restoreSeconds);
    // Pays one hit; false (nothing changed) when none is left. The last hit draws the wait,
    // uniform between 3 and the configured refill time.
    bool Spend(engine::Random& random);
    // Frame time passes: an empty budget refills when its wait is over.
    void Tick(float seconds);
};

// Damage is divided and experience multiplied by this in a room of `players`.
float OnlineScale(bool online, int players);
// truncate(damaged / s).
int ScaledDamage(int damaged, float scale);
// truncate(expReward x s).
std::uint32_t ScaledExp(std::uint32_t expReward, float scale);
// The HP value for a fraction of the maximum. The fraction of a value re-set gives the value
// back: 13 of 22 stays 13, though 22 x (13 / 22) is a hair below 13 in single precision.
int HPForFraction(int max, float fraction);

// Whether this copy's death grants rewards to the local player: not when the player is dead
// or has no body, nor farther than squared 250 from the NPC, nor under a penalty.
struct RewardGate {
    static constexpr float kRewardDistance = 250;
    bool playerDead = false;
    // Squared distance from the NPC to the player's body at death; none without a body.
    std::optional<float> playerDistance;
    bool penalty = false;

    // The death effect may still show (the gates before the penalty).
    bool Near() const;
    bool Grants() const { return Near() && !penalty; }
};

struct DropTable {
    std::vector<float> dropChances;  // percent
    std::vector<std::uint32_t> dropIds;
    std::vector<int> dropCounts;
    std::vector<int> goldDrop;  // [min, max)
};

struct DropRow {
    std::uint32_t id = 0;
    int count = 0;
    bool operator==(const DropRow&) const = default;
};

struct DropRoll {
    std::vector<DropRow> loot;
    // Gold to add; none when no gold is given.
    std::optional<int> gold;
};

// Rows in order with one draw in [0, 1) each (a chance of 100 always drops, 0 never), then
// the gold: with a death effect always drawn from [min, max), whatever its sign; without,
// only after a draw below 0.7 and only when at least 1. Rows beyond the shortest array and
// a gold range of other than two values give nothing.
DropRoll RollDrops(const DropTable& table, bool hasDeathEffect, engine::Random& random);

}  // namespace tharnvale
