/*
 * Holds the arithmetic and random draws behind an NPC's combo, online scaling, health fractions
 * and death rewards. The combo budget moves between two phases: Spend counts hits down and, on the
 * last one, draws a wait; Tick runs that wait down and refills the counter, and does nothing while
 * hits remain. The scaling, health and drop functions keep nothing between calls.
 */
#include "game/ai/npc_rules.h"

#include <algorithm>
#include <cmath>

namespace tharnvale {

void ComboBudget::SetUp(int maxCombo, float restoreSeconds) {
    _maxComboAttack = maxCombo;
    hitCounter = 0;
    _timeRestoreHitCounter = restoreHitCounter = restoreSeconds;
}

bool ComboBudget::Spend(engine::Random& random) {
    if (hitCounter < 1) return false;
    --hitCounter;
    if (hitCounter == 0) restoreHitCounter = random.Range(kMinRefill, _timeRestoreHitCounter);
    return true;
}

void ComboBudget::Tick(float seconds) {
    if (hitCounter > 0) return;
    restoreHitCounter -= seconds;
    if (restoreHitCounter <= 0) hitCounter = _maxComboAttack;
}

float OnlineScale(bool online, int players) {
    if (!online) return 1;
    // Each player beyond the first adds 0.45: one player gives 1.0, three give 1.9.
    return static_cast<float>(players - 1) * 0.45f + 1.0f;
}

int ScaledDamage(int damaged, float scale) {
    // Written as a negation so that NaN, like zero and negatives, leaves the damage unscaled.
    if (!(scale > 0)) return damaged;
    return static_cast<int>(static_cast<float>(damaged) / scale);
}

std::uint32_t ScaledExp(std::uint32_t expReward, float scale) {
    const float v = static_cast<float>(expReward) * scale;
    return v > 0 ? static_cast<std::uint32_t>(v) : 0u;
}

int HPForFraction(int max, float fraction) {
    // Infinity or NaN must not reach the integer cast, whose result would be undefined.
    if (!std::isfinite(fraction)) return 0;
    // A thousandth of a point of slack undoes the rounding of the fraction itself.
    const double v = static_cast<double>(max) * static_cast<double>(fraction) + 1e-3;
    return static_cast<int>(std::trunc(v));
}

bool RewardGate::Near() const {
    return !playerDead && playerDistance && *playerDistance <= kRewardDistance;
}

DropRoll RollDrops(const DropTable& t, bool hasDeathEffect, engine::Random& random) {
    DropRoll roll;
    // Stops at the shortest array, so the indexed reads below stay in range.
    const size_t rows = std::min({t.dropChances.size(), t.dropIds.size(), t.dropCounts.size()});
    for (size_t i = 0; i < rows; ++i)
        if (random.Fraction() < t.dropChances[i] / 100.0f)
            roll.loot.push_back({t.dropIds[i], t.dropCounts[i]});
    if (t.goldDrop.size() != 2) return roll;
    if (hasDeathEffect) {
        roll.gold = random.Range(t.goldDrop[0], t.goldDrop[1]);
    } else if (random.Fraction() < 0.7f) {
        const int gold = random.Range(t.goldDrop[0], t.goldDrop[1]);
        if (gold >= 1) roll.gold = gold;
    }
    return roll;
}

}  // namespace tharnvale
