#pragma once
// A character's combat numbers from its characteristics and equipment: attack and defence
// rates, balance, resource maxima and regeneration. The player's calculator is fed item
// bonuses whenever equipment changes; NPCs and blocks use only the damage formula.

#include <array>
#include <vector>

#include "engine/core/event.h"
#include "game/data/calculator/damage_formula.h"
#include "game/data/model/char_characteristics.h"
#include "game/data/model/item_stats.h"

namespace tharnvale {

class CharacterCalculator {
public:
    int balanceValue = 1;
    int baseAttack = 30;
    int baseLevelCost = 7;
    int baseMAttack = 1;
    // The calculator's own copy: item bonuses written into it never reach whoever supplied
    // the characteristics (a class in the balance asset, a stats window).
    CharCharacteristics Characteristics;
    int DisBalanceAttack = 1;
    int magicAttackRate = 30;
    int magicDefenceRate = 1;
    int physAttackRate = 30;
    int physDefenceRate = 1;
    int additiveHp = 0;
    int additiveMp = 0;
    int additivePAR = 0;
    int additiveMAR = 0;
    // Raised after every change of the derived stats.
    engine::Event<> StatsUpdated;

    // Recomputes the bases and drops the additives; attack and defence rates stay as they
    // are, so callers remove every item before and re-apply them after.
    void SetCharacteristics(CharCharacteristics characteristics);
    // The weapon in hand sets the attack rates and the disbalance of its hits; its scaling
    // goes to the physical rate when pAr, else to the magic rate. Raises no event.
    void CalculateAttackRateFromWeapon(const ItemStats& stats, bool pAr);
    // What the stats window previews; changes nothing.
    std::array<int, 2> CalculateAttackRateFromWeapon(const CharCharacteristics& characteristics,
                                                     const ItemStats& stats, bool pAr) const;
    static std::array<int, 2> GetBaseAttackRate(const CharCharacteristics& characteristics);
    // No weapon in hand.
    void RemoveBonusAttacks();
    void AddBonusFromItem(const ItemStats& stats);
    void RemoveBonusFromItem(const ItemStats& stats);

    static int CalculateDamage(int defenceRate, int damageValue) {
        return tharnvale::CalculateDamage(defenceRate, damageValue);
    }
    static float Disbalansirovanie(float disBalance, float fullVal) {
        return tharnvale::Disbalansirovanie(disBalance, fullVal);
    }

    // The item attack bonuses count only while a weapon has moved the rate off its base.
    int EffectivePhysicalRate() const;
    int EffectiveMagicRate() const;

    int GetPhysicalAR(float rate) const;
    int GetPhysicalSpellAR(int physicalSpellDamage) const;
    int GetMagicalSpellAR(int magSpellDamage) const;
    int GetPD() const { return physDefenceRate; }
    int GetMD() const { return magicDefenceRate; }
    int GetHPValue() const;
    int GetMPValue() const;
    int GetStaminaValue() const;
    float GetMPRegenValue() const;
    int GetBalanceValue() const { return balanceValue; }
    int GetPAR() const { return physAttackRate + additivePAR; }
    int GetMAR() const { return magicAttackRate + additiveMAR; }
    int GetLevelUpCost(int level) const;
    int GetFaithHealBoost() const;
    int GetPARStatusMult(float rate, int statusMutlFull) const;
    int GetMSDStatusMult(int magSpellDamage, int statusMutlFull) const;
    int GetPDStatusMult(int statusMutlFull) const;
    int GetMDStatusMult(int statusMutlFull) const;
    std::vector<int> SerializeNewDefence() const { return {physDefenceRate, magicDefenceRate}; }

private:
    int C(int index) const { return Characteristics.GetParameterValue(index); }
    void ApplyItem(const ItemStats& stats, int sign);
};

}  // namespace tharnvale
