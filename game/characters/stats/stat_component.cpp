/*
 * Applies costs, gains and periodic status effects to a character's four resources. Spell costs
 * and restores are matched to elements by position, while status effects name their element by
 * type. The amounts change through the elements' own add and remove calls, so clamping,
 * regeneration delays and change events apply throughout.
 */
#include "game/characters/stats/stat_component.h"

#include <algorithm>

namespace tharnvale {

namespace {

constexpr float kMpRegenRateSeconds = 0.5f;
constexpr int kStaminaRegenValue = 5;
constexpr float kStaminaRegenRateSeconds = 0.1f;
constexpr float kStaminaDelayAfterSpendSeconds = -0.5f;
// Status values of these types are resources; higher types are attack and defence bonuses.
constexpr int kLastResourceType = Resource::Stamina;

// Lists of unequal length are read only as far as the shorter one.
size_t Pairs(std::span<const int> a, std::span<const int> b) {
    return std::min(a.size(), b.size());
}

}  // namespace

void StatComponent::ApplyCharacterDefaults() {
    Hp().SetRegenValue(0);
    Mp().SetTickRate(kMpRegenRateSeconds);
    Stamina().SetRegenValue(kStaminaRegenValue);
    Stamina().SetTickRate(kStaminaRegenRateSeconds);
    Stamina().SetTickDelayRemove(kStaminaDelayAfterSpendSeconds);
}

void StatComponent::DecreaseFull(std::span<const int> preCastCosts) {
    const size_t n = std::min(preCastCosts.size(), BaseTickElements.size());
    for (size_t i = 0; i < n; ++i) BaseTickElements[i].RemoveCurrent(preCastCosts[i]);
}

bool StatComponent::CanPay(std::span<const int> preCastCosts) const {
    // Stops at stamina, so a balance cost never blocks a cast. A cost equal to the current amount
    // can be paid.
    for (size_t i = 0; i <= static_cast<size_t>(Resource::Stamina); ++i) {
        const int cost = i < preCastCosts.size() ? preCastCosts[i] : 0;
        if (cost > BaseTickElements[i].Current()) return false;
    }
    return true;
}

void StatComponent::Restore(std::span<const int> restored) {
    const size_t n = std::min(restored.size(), BaseTickElements.size());
    for (size_t i = 0; i < n; ++i) BaseTickElements[i].AddCurrent(restored[i]);
}

void StatComponent::AllFreeze(bool freezed) {
    for (BaseTickElement& e : BaseTickElements) e.Freeze(freezed);
}

void StatComponent::AddTickValues(std::span<const int> types, std::span<const int> values) {
    for (size_t i = 0; i < Pairs(types, values); ++i)
        if (types[i] >= 0 && types[i] <= kLastResourceType)
            BaseTickElements[static_cast<size_t>(types[i])].AddCurrent(values[i]);
}

bool StatComponent::RemoveTickValues(std::span<const int> types, std::span<const int> values) {
    // Pairs of other types are skipped: types {0, 3} with values {5, 7} take 5 HP and leave
    // balance alone.
    for (size_t i = 0; i < Pairs(types, values); ++i)
        if (types[i] >= 0 && types[i] <= kLastResourceType)
            BaseTickElements[static_cast<size_t>(types[i])].RemoveCurrent(values[i]);
    // Reads HP as it stands, so the answer can be true even when no pair touched HP.
    return Hp().Current() <= 0;
}

}  // namespace tharnvale
