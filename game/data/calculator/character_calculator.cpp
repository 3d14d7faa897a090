/*
 * Derives a character's combat and resource numbers from its characteristics, its weapon and its
 * worn items. SetCharacteristics stores the characteristics, computes the base attack rates and
 * zeroes the item bonuses, so items are to be applied after it. A weapon call then builds the
 * attack rates on those bases, or RemoveBonusAttacks puts them back to the bases. The getters
 * combine these stored fields at each call, while StatsUpdated tells listeners when to read again.
 */
#include "game/data/calculator/character_calculator.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/core/math.h"
#include "game/data/index_vocabulary.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {
namespace {

using engine::Mathf;

constexpr int kHpTable = 3;
constexpr int kStaminaTable = 4;
constexpr int kMpTable = 5;
constexpr float kMpRegenDivisor = 2.8f;
constexpr int kFaithHealPerPoint = 3;

// Clamps a 64-bit value into int: 2147483648 becomes 2147483647.
int Saturate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// Sums that would leave the int range stop at its ends instead of wrapping.
int SaturatingAdd(long long a, long long b) {
    // The parameters are 64-bit, so two int arguments are widened before the addition and the sum
    // itself cannot overflow.
    return Saturate(a + b);
}

// Each scaling term is truncated on its own before it is added: trunc((c / 100) × amount).
int WeaponScaling(const CharCharacteristics& characteristics, const ItemStats& stats) {
    // Characteristics and Amounts are parallel lists: entry i of one belongs to entry i of the
    // other. With a characteristic of 25 and an amount of 50 a term is 12.5 and adds 12, so two
    // such terms give 24, not 25. An empty list gives 0.
    int total = 0;
    const std::vector<int>& indices = stats[ItemStats::Characteristics];
    for (size_t i = 0; i < indices.size(); ++i) {
        const float c = static_cast<float>(characteristics.GetParameterValue(indices[i]));
        const float amount = static_cast<float>(stats.Value(ItemStats::Amounts, i));
        total = SaturatingAdd(total, Mathf::TruncateToInt(c / 100.0f * amount));
    }
    return total;
}

// The base attack rates: the two physical characteristics, and mana with magic.
std::pair<int, int> BaseRates(const CharCharacteristics& characteristics) {
    const auto c = [&](int i) { return characteristics.GetParameterValue(i); };
    return {SaturatingAdd(c(Characteristic::Physical0), c(Characteristic::Physical1)),
            SaturatingAdd(c(Characteristic::Mana), c(Characteristic::Magic))};
}

}  // namespace

void CharacterCalculator::SetCharacteristics(CharCharacteristics characteristics) {
    Characteristics = std::move(characteristics);
    std::tie(baseAttack, baseMAttack) = BaseRates(Characteristics);
    DisBalanceAttack = 1;
    balanceValue = C(Characteristic::Balance);
    additiveHp = additiveMp = additivePAR = additiveMAR = 0;
    // Raised after the last field is written, so a listener that reads the calculator sees the new
    // values together.
    StatsUpdated.Raise();
}

// Assigns the rates from the bases instead of adding to them, so repeating the call for one weapon
// does not stack. With pAr true, a base of 30, a weapon value of 100 and scaling of 12 give a
// physical rate of 142, while the magic rate gets no scaling. Item bonuses are left to the
// Effective rates, and StatsUpdated is not raised here.
void CharacterCalculator::CalculateAttackRateFromWeapon(const ItemStats& stats, bool pAr) {
    physAttackRate = SaturatingAdd(stats.Value(ItemStats::BasePair, 0), baseAttack);
    magicAttackRate = SaturatingAdd(stats.Value(ItemStats::BasePair, 1), baseMAttack);
    DisBalanceAttack = stats.Value(ItemStats::AdditiveValues, AdditiveStat::Balance);
    int& scaled = pAr ? physAttackRate : magicAttackRate;
    scaled = SaturatingAdd(scaled, WeaponScaling(Characteristics, stats));
}

// Works out the rates for any given characteristics without changing the calculator. Unlike the
// storing overload, it recomputes the bases and already includes additivePAR and additiveMAR, so
// its result must not have them added again.
std::array<int, 2> CharacterCalculator::CalculateAttackRateFromWeapon(
    const CharCharacteristics& characteristics, const ItemStats& stats, bool pAr) const {
    const auto [physical, magic] = BaseRates(characteristics);
    std::array<int, 2> rates = {SaturatingAdd(physical, static_cast<long long>(additivePAR) +
                                                            stats.Value(ItemStats::BasePair, 0)),
                                SaturatingAdd(magic, static_cast<long long>(additiveMAR) +
                                                         stats.Value(ItemStats::BasePair, 1))};
    int& scaled = pAr ? rates[0] : rates[1];
    scaled = SaturatingAdd(scaled, WeaponScaling(characteristics, stats));
    return rates;
}

std::array<int, 2> CharacterCalculator::GetBaseAttackRate(
    const CharCharacteristics& characteristics) {
    const auto [physical, magic] = BaseRates(characteristics);
    return {physical, magic};
}

// Makes both rates equal to their bases, which the Effective rates take as having no weapon. The
// item bonuses stay stored and count again once a weapon is calculated.
void CharacterCalculator::RemoveBonusAttacks() {
    DisBalanceAttack = 1;
    std::tie(baseAttack, baseMAttack) = BaseRates(Characteristics);
    physAttackRate = baseAttack;
    magicAttackRate = baseMAttack;
    StatsUpdated.Raise();
}

void CharacterCalculator::AddBonusFromItem(const ItemStats& stats) {
    ApplyItem(stats, 1);
    StatsUpdated.Raise();
}

void CharacterCalculator::RemoveBonusFromItem(const ItemStats& stats) {
    ApplyItem(stats, -1);
    StatsUpdated.Raise();
}

// Adds an item's values for sign 1 and takes them off for sign -1, so removal has to be given the
// same stats as the addition.
void CharacterCalculator::ApplyItem(const ItemStats& stats, int sign) {
    const auto add = [sign](int& field, int value) {
        // The sign is widened first because negating the lowest int would overflow in int
        // arithmetic.
        field = SaturatingAdd(field, static_cast<long long>(sign) * value);
    };
    add(physDefenceRate, stats.Value(ItemStats::BasePair, 0));
    add(magicDefenceRate, stats.Value(ItemStats::BasePair, 1));
    add(balanceValue, stats.Value(ItemStats::AdditiveValues, AdditiveStat::Balance));
    add(additiveHp, stats.Value(ItemStats::AdditiveValues, AdditiveStat::Hp));
    add(additiveMp, stats.Value(ItemStats::AdditiveValues, AdditiveStat::Mp));
    add(additivePAR, stats.Value(ItemStats::AdditiveValues, AdditiveStat::PhysicalAttack));
    add(additiveMAR, stats.Value(ItemStats::AdditiveValues, AdditiveStat::MagicAttack));
    const std::vector<int>& indices = stats[ItemStats::Characteristics];
    for (size_t i = 0; i < indices.size(); ++i) {
        const int amount = stats.Value(ItemStats::Amounts, i);
        // The amount is passed unsigned by direction; the choice of method carries the sign.
        if (sign > 0)
            Characteristics.AddParams(indices[i], amount);
        else
            Characteristics.RemoveParams(indices[i], amount);
    }
}

// The item bonus counts only when the weapon has moved the rate off its base. With a base of 30
// and a bonus of 5, a rate of 142 gives 147, but a rate of 30 stays 30.
int CharacterCalculator::EffectivePhysicalRate() const {
    return physAttackRate != baseAttack ? SaturatingAdd(physAttackRate, additivePAR)
                                        : physAttackRate;
}

int CharacterCalculator::EffectiveMagicRate() const {
    return magicAttackRate != baseMAttack ? SaturatingAdd(magicAttackRate, additiveMAR)
                                          : magicAttackRate;
}

int CharacterCalculator::GetPhysicalAR(float rate) const {
    return Mathf::TruncateToInt(static_cast<float>(EffectivePhysicalRate()) * rate);
}

int CharacterCalculator::GetPhysicalSpellAR(int physicalSpellDamage) const {
    // Integer division drops the remainder before adding: 250 adds 2, and 99 adds nothing.
    return SaturatingAdd(EffectivePhysicalRate(), physicalSpellDamage / 100);
}

int CharacterCalculator::GetMagicalSpellAR(int magSpellDamage) const {
    // Here the spell value multiplies the rate as a percentage: 250 with a rate of 80 gives 200.
    return Mathf::TruncateToInt(static_cast<float>(magSpellDamage) / 100.0f *
                                static_cast<float>(EffectiveMagicRate()));
}

int CharacterCalculator::GetHPValue() const {
    // The table result is widened before the bonus is added, so a large bonus is clamped instead
    // of wrapping.
    return Saturate(static_cast<long long>(
                        CharacterStaticInfo::ResultValue(kHpTable, C(Characteristic::Health))) +
                    additiveHp);
}

int CharacterCalculator::GetMPValue() const {
    return Saturate(static_cast<long long>(
                        CharacterStaticInfo::ResultValue(kMpTable, C(Characteristic::Mana))) +
                    additiveMp);
}

int CharacterCalculator::GetStaminaValue() const {
    return CharacterStaticInfo::ResultValue(kStaminaTable, C(Characteristic::Stamina));
}

float CharacterCalculator::GetMPRegenValue() const {
    // The floor of 1 keeps regeneration going at low values: 28 gives about 10, but 2 would give
    // about 0.7 and is raised to 1.
    return Mathf::Max(static_cast<float>(C(Characteristic::Magic)) / kMpRegenDivisor, 1.0f);
}

int CharacterCalculator::GetLevelUpCost(int level) const {
    // Grows with the square of the level: level 10 at a base cost of 5 is 500. Widening the first
    // factor keeps level × level in 64 bits, as 50000 squared is already beyond int.
    return Saturate(static_cast<long long>(level) * level * baseLevelCost);
}

int CharacterCalculator::GetFaithHealBoost() const {
    return C(Characteristic::Faith) * kFaithHealPerPoint;
}

int CharacterCalculator::GetPARStatusMult(float rate, int statusMutlFull) const {
    // The fraction is cut only once, at the end: a rate of 147 times 1.5 is 220.5, and 20 percent
    // of that is 44.1, so 44.
    return Mathf::TruncateToInt(static_cast<float>(statusMutlFull) / 100.0f *
                                (static_cast<float>(EffectivePhysicalRate()) * rate));
}

int CharacterCalculator::GetMSDStatusMult(int magSpellDamage, int statusMutlFull) const {
    // Kept as it has always read (S + full × S); no rule calls it.
    const float s = static_cast<float>(magSpellDamage) + static_cast<float>(EffectiveMagicRate());
    const float full = static_cast<float>(statusMutlFull);
    return Mathf::TruncateToInt(full / 100.0f * (s + full * s));
}

int CharacterCalculator::GetPDStatusMult(int statusMutlFull) const {
    // Takes a percentage of the defence gathered from items: 15 percent of 130 is 19.5 and returns
    // 19.
    return Mathf::TruncateToInt(static_cast<float>(statusMutlFull) / 100.0f *
                                static_cast<float>(physDefenceRate));
}

int CharacterCalculator::GetMDStatusMult(int statusMutlFull) const {
    return Mathf::TruncateToInt(static_cast<float>(statusMutlFull) / 100.0f *
                                static_cast<float>(magicDefenceRate));
}

}  // namespace tharnvale
