#pragma once
// A character's four regenerating resources, by resource index (0 HP, 1 MP, 2 stamina,
// 3 balance), and its defence pair ([0] physical, [1] magic). The regeneration ticker keeps
// pointers to the four elements, so the component never moves: the character owns it for its
// whole life.
//
// Cost and restore arrays are read by resource index; entries past the four elements are
// ignored, and CanPay treats a missing HP, MP or stamina cost as 0.

#include <array>
#include <span>
#include <vector>

#include "game/characters/stats/base_tick_element.h"
#include "game/data/index_vocabulary.h"

namespace tharnvale {

inline constexpr int kTickElementCount = Resource::Balance + 1;

class StatComponent {
public:
    StatComponent() = default;
    StatComponent(const StatComponent&) = delete;
    StatComponent& operator=(const StatComponent&) = delete;

    // Starting a cache line: a regeneration step then reads three lines of the four elements
    // where it could read four.
    alignas(64) std::array<BaseTickElement, kTickElementCount> BaseTickElements;
    std::vector<int> Defence = {1, 1};

    // What every character starts with: MP regenerates every 0.5 s; stamina 5 points every
    // 0.1 s, 0.5 s later after a spend. Maxima and the other values come from the character.
    void ApplyCharacterDefaults();

    BaseTickElement& Hp() { return BaseTickElements[Resource::Hp]; }
    BaseTickElement& Mp() { return BaseTickElements[Resource::Mp]; }
    BaseTickElement& Stamina() { return BaseTickElements[Resource::Stamina]; }
    BaseTickElement& Balance() { return BaseTickElements[Resource::Balance]; }

    void SetDefence(std::span<const int> newDefence) {
        Defence.assign(newDefence.begin(), newDefence.end());
    }
    // Element i loses cost i (a spell's HP, MP and stamina costs).
    void DecreaseFull(std::span<const int> preCastCosts);
    // Each of HP, MP and stamina holds at least its cost.
    bool CanPay(std::span<const int> preCastCosts) const;
    // Element i gains value i.
    void Restore(std::span<const int> restored);
    void Restore(int hp) { Hp().AddCurrent(hp); }
    void Damage(int hp) { Hp().RemoveCurrent(hp); }
    void DecreaseStamina(int decreaseValue) { Stamina().RemoveCurrent(decreaseValue); }
    void ChangeHpRegenValue(int regenValue) { Hp().SetRegenValue(regenValue); }
    void ChangeManaRegenValue(int regenValue) { Mp().SetRegenValue(regenValue); }
    void ChangeStaminaRegenValue(int regenValue) { Stamina().SetRegenValue(regenValue); }
    void AllFreeze(bool freezed);

    // What a timed status's periodic application does to its owner: each (type, value) pair
    // whose type is a resource 0..2 adds to or removes from that element. RemoveTickValues
    // answers whether HP is at 0 or less afterwards (the owner then dies).
    void AddTickValues(std::span<const int> types, std::span<const int> values);
    bool RemoveTickValues(std::span<const int> types, std::span<const int> values);
};

}  // namespace tharnvale
