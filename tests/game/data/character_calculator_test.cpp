/*
 * Checks how a calculator turns characteristics, a weapon and worn items into attack, defence,
 * balance and the maxima of health, mana and stamina. A typical test sets the characteristics
 * first, then applies a weapon or an item, and reads the resulting rates. The expected numbers pin
 * down where values are clamped and where fractions are dropped. The maxima also depend on tables
 * published through CharacterStaticInfo, which is shared by the whole process, so the test that
 * fills them puts an empty storage back at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "game/data/calculator/character_calculator.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/character_balance_storage.h"

namespace tharnvale {
namespace {

CharCharacteristics Stats(std::vector<int> values) {
    return CharCharacteristics(1, std::move(values));
}

// Builds an item from the parts the weapon formulas read: a physical and magic pair, the
// disbalance as the first additive value, and two parallel lists in which amounts[i] scales the
// characteristic indices[i].
ItemStats Weapon(int physical, int magic, int disbalance, std::vector<int> indices,
                 std::vector<int> amounts) {
    ItemStats s;
    s[ItemStats::BasePair] = {physical, magic};
    s[ItemStats::AdditiveValues] = {disbalance, 0, 0, 0, 0};
    s[ItemStats::Characteristics] = std::move(indices);
    s[ItemStats::Amounts] = std::move(amounts);
    return s;
}

class Calculator : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts the notifications, so a test can tell that a change was announced once and not
        // several times.
        calc.StatsUpdated += [this] { ++updates; };
    }
    CharacterCalculator calc;
    int updates = 0;
};

TEST_F(Calculator, StartsWithItsDefaults) {
    EXPECT_EQ(calc.EffectivePhysicalRate(), 30);
    EXPECT_EQ(calc.EffectiveMagicRate(), 30);
    EXPECT_EQ(calc.GetPD(), 1);
    EXPECT_EQ(calc.GetMD(), 1);
    EXPECT_EQ(calc.GetBalanceValue(), 1);
    EXPECT_EQ(calc.Characteristics.Level, 1);
}

TEST_F(Calculator, SetCharacteristicsRecomputesTheBasesOnly) {
    calc.physAttackRate = 77;
    calc.additiveHp = 5;
    // The physical base is characteristics 0 and 1, 20 + 10 = 30. The magic base is 2 and 5, 15 +
    // 5 = 20. Balance is number 6. The item bonus set above is dropped, but the attack rate stays
    // at 77 until a weapon call or a reset.
    calc.SetCharacteristics(Stats({20, 10, 15, 30, 25, 5, 40, 3}));
    EXPECT_EQ(calc.baseAttack, 30);
    EXPECT_EQ(calc.baseMAttack, 20);
    EXPECT_EQ(calc.balanceValue, 40);
    EXPECT_EQ(calc.additiveHp, 0);
    EXPECT_EQ(calc.physAttackRate, 77);
    EXPECT_EQ(updates, 1);
    // Clamped reads: raw values beyond 0..99 count as the limits.
    calc.SetCharacteristics(Stats({120, -4, 0, 0, 0, 150, 200, 0}));
    EXPECT_EQ(calc.baseAttack, 99);
    EXPECT_EQ(calc.baseMAttack, 99);
    EXPECT_EQ(calc.balanceValue, 99);
}

TEST_F(Calculator, ItemAttackBonusesCountOnlyOnceAWeaponSetTheRate) {
    calc.SetCharacteristics(Stats({20, 10, 0, 0, 0, 0, 0, 0}));
    calc.RemoveBonusAttacks();
    calc.additivePAR = 12;
    // Without a weapon the item bonus of 12 is left out of the multiplied rate: 30 × 1.5 = 45.
    // GetPAR does include it, 30 + 12 = 42.
    EXPECT_EQ(calc.GetPhysicalAR(1.5f), 45);
    EXPECT_EQ(calc.GetPAR(), 42);
    calc.CalculateAttackRateFromWeapon(Weapon(10, 0, 25, {}, {}), true);
    EXPECT_EQ(calc.physAttackRate, 40);
    EXPECT_EQ(calc.DisBalanceAttack, 25);
    // Now the bonus counts and is added before multiplying: (40 + 12) × 1.5 = 78.
    EXPECT_EQ(calc.GetPhysicalAR(1.5f), 78);
    calc.RemoveBonusAttacks();
    EXPECT_EQ(calc.physAttackRate, 30);
    EXPECT_EQ(calc.DisBalanceAttack, 1);
}

TEST_F(Calculator, SpellAttacksDivideDifferently) {
    calc.SetCharacteristics(Stats({20, 10, 20, 0, 0, 10, 0, 0}));
    calc.CalculateAttackRateFromWeapon(Weapon(10, 10, 1, {}, {}), true);
    ASSERT_EQ(calc.EffectivePhysicalRate(), 40);
    ASSERT_EQ(calc.EffectiveMagicRate(), 40);
    // A physical spell adds its power divided by 100, 40 + 2 = 42, while a magical one takes it as
    // a percentage, 40 × 250 / 100 = 100. With 99 the first adds nothing and the second gives
    // 39.6, cut to 39.
    EXPECT_EQ(calc.GetPhysicalSpellAR(250), 42);
    EXPECT_EQ(calc.GetMagicalSpellAR(250), 100);
    EXPECT_EQ(calc.GetPhysicalSpellAR(99), 40);
    EXPECT_EQ(calc.GetMagicalSpellAR(99), 39);
}

struct ScalingCase {
    int characteristic;
    int amount;
    int added;
};

void PrintTo(const ScalingCase& c, std::ostream* os) {
    *os << c.characteristic << " x " << c.amount;
}

class WeaponScaling : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(WeaponScaling, TruncatesEachSinglePrecisionTerm) {
    // Characteristic 4 feeds neither attack base, so only the scaling moves the rates.
    const ItemStats weapon = Weapon(5, 7, 1, {4}, {GetParam().amount});
    for (bool physical : {true, false}) {
        // A fresh calculator for each pass keeps the physical weapon's result out of the magic
        // one.
        CharacterCalculator calc;
        calc.SetCharacteristics(Stats({0, 0, 0, 0, GetParam().characteristic, 0, 0, 0}));
        calc.CalculateAttackRateFromWeapon(weapon, physical);
        // The flat 5 and 7 are added whichever kind the weapon is; the flag decides which of the
        // two rates receives the scaling.
        EXPECT_EQ(calc.physAttackRate, 5 + (physical ? GetParam().added : 0));
        EXPECT_EQ(calc.magicAttackRate, 7 + (physical ? 0 : GetParam().added));
        // The stats window's preview agrees and changes nothing.
        const auto preview =
            calc.CalculateAttackRateFromWeapon(calc.Characteristics, weapon, physical);
        EXPECT_EQ(preview[0], calc.physAttackRate);
        EXPECT_EQ(preview[1], calc.magicAttackRate);
    }
}

// 29 × 100 and 21 × 300 come out differently in double precision (28 and 63).
INSTANTIATE_TEST_SUITE_P(Terms, WeaponScaling,
                         ::testing::Values(ScalingCase{55, 30, 16}, ScalingCase{140, 30, 29},
                                           ScalingCase{29, 100, 29}, ScalingCase{21, 300, 62},
                                           ScalingCase{-10, 300, 0}, ScalingCase{99, 600, 594},
                                           ScalingCase{50, -30, -15}));

TEST_F(Calculator, SeveralScalingTermsAreTruncatedSeparately) {
    calc.SetCharacteristics(Stats({55, 55, 0, 0, 0, 0, 0, 0}));
    calc.CalculateAttackRateFromWeapon(Weapon(0, 0, 1, {0, 1}, {30, 30}), true);
    // Adding the two terms of 16.5 before cutting would give 33 and a rate of 143 instead of 142.
    EXPECT_EQ(calc.physAttackRate, 110 + 16 + 16);
    // A scaling amount the content forgot counts as 0.
    calc.CalculateAttackRateFromWeapon(Weapon(0, 0, 1, {0, 1}, {30}), true);
    // The result starts again from the base of 110, which shows that a second weapon call replaces
    // the first and does not stack on it.
    EXPECT_EQ(calc.physAttackRate, 110 + 16);
}

TEST_F(Calculator, AnItemComesOffExactlyAsItWentOn) {
    calc.SetCharacteristics(Stats({20, 10, 15, 30, 25, 5, 40, 3}));
    const CharacterCalculator before = calc;
    ItemStats ring;
    ring[ItemStats::BasePair] = {3, 9};
    // In order: balance, health, mana, physical attack and magic attack, as the checks below read
    // them back.
    ring[ItemStats::AdditiveValues] = {5, 40, 20, 6, 8};
    ring[ItemStats::Characteristics] = {3, 6, 0};
    ring[ItemStats::Amounts] = {80, 2, 1};

    calc.AddBonusFromItem(ring);
    EXPECT_EQ(calc.GetPD(), 4);
    EXPECT_EQ(calc.GetMD(), 10);
    // 40 + 5 from the additive value. The ring also raises characteristic 6 by 2, but balanceValue
    // is not recomputed from it, otherwise this would be 47.
    EXPECT_EQ(calc.balanceValue, 45);
    EXPECT_EQ(calc.additiveHp, 40);
    EXPECT_EQ(calc.additiveMp, 20);
    EXPECT_EQ(calc.additivePAR, 6);
    EXPECT_EQ(calc.additiveMAR, 8);
    // The raw 110 has to be kept: taking 80 off the clamped 99 would leave 19 and not the original
    // 30.
    EXPECT_EQ(calc.Characteristics.GetAllParameters()[3], 110);
    EXPECT_EQ(calc.Characteristics.GetParameterValue(3), 99);

    calc.RemoveBonusFromItem(ring);
    // One notification each for setting the characteristics, putting the ring on and taking it
    // off.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(calc.GetPD(), before.GetPD());
    EXPECT_EQ(calc.GetMD(), before.GetMD());
    EXPECT_EQ(calc.balanceValue, before.balanceValue);
    EXPECT_EQ(calc.additiveHp, 0);
    EXPECT_EQ(calc.additiveMp, 0);
    EXPECT_EQ(calc.additivePAR, 0);
    EXPECT_EQ(calc.additiveMAR, 0);
    EXPECT_EQ(calc.Characteristics, before.Characteristics);
}

TEST_F(Calculator, BonusesNeverWriteIntoTheCharacteristicsItWasGiven) {
    auto balance = std::make_shared<CharacterBalanceStorage>();
    balance->ClassInfo.push_back(ClassInfo{});
    balance->ClassInfo[0].CharCharacteristics = Stats({10, 10, 10, 10, 10, 10, 10, 10});
    // The calculator must work on its own copy, because class data is shared: a write into it
    // would change the starting values of later characters of that class.
    const std::shared_ptr<const CharacterBalanceStorage> shared = balance;

    calc.SetCharacteristics(shared->ClassInfo[0].CharCharacteristics);
    ItemStats amulet;
    amulet[ItemStats::Characteristics] = {2};
    amulet[ItemStats::Amounts] = {15};
    calc.AddBonusFromItem(amulet);
    EXPECT_EQ(calc.Characteristics.GetParameterValue(2), 25);
    EXPECT_EQ(shared->ClassInfo[0].CharCharacteristics.GetParameterValue(2), 10);
}

TEST_F(Calculator, ShortItemArraysReadAsZero) {
    ItemStats bare;
    calc.AddBonusFromItem(bare);
    calc.CalculateAttackRateFromWeapon(bare, true);
    EXPECT_EQ(calc.GetPD(), 1);
    // The weapon call overwrites the default of 1 with the missing entry, read as 0.
    EXPECT_EQ(calc.DisBalanceAttack, 0);
    EXPECT_EQ(calc.physAttackRate, calc.baseAttack);
}

TEST_F(Calculator, MaximaComeFromTheResultTables) {
    auto balance = std::make_shared<CharacterBalanceStorage>();
    balance->CharParameters.resize(6);
    for (int i = 0; i < 100; ++i) {
        // Three different slopes and offsets, so a maximum read from the wrong table or at the
        // wrong characteristic gives a visibly different number.
        balance->CharParameters[3].ResultValues[static_cast<size_t>(i)] = 300 + 10 * i;
        balance->CharParameters[4].ResultValues[static_cast<size_t>(i)] = 100 + i;
        balance->CharParameters[5].ResultValues[static_cast<size_t>(i)] = 50 + 5 * i;
    }
    CharacterStaticInfo::Init(balance, nullptr, nullptr);

    calc.SetCharacteristics(Stats({0, 0, 12, 40, 7, 0, 0, 0}));
    ItemStats helm;
    helm[ItemStats::AdditiveValues] = {0, 25, 15, 0, 0};
    calc.AddBonusFromItem(helm);
    // Health looks up table 3 at characteristic 3: 300 + 10 × 40 = 700. Mana uses table 5 at
    // characteristic 2, 50 + 5 × 12 = 110, and stamina table 4 at characteristic 4, 100 + 7.
    EXPECT_EQ(calc.GetHPValue(), 700 + 25);
    EXPECT_EQ(calc.GetMPValue(), 110 + 15);
    EXPECT_EQ(calc.GetStaminaValue(), 107);

    calc.SetCharacteristics(Stats({0, 0, 500, 500, 500, 0, 0, 0}));
    // 500 is clamped to 99, the last table entry: 300 + 990. The helmet's 25 is gone because
    // SetCharacteristics cleared the additive values.
    EXPECT_EQ(calc.GetHPValue(), 1290);
    EXPECT_EQ(calc.GetStaminaValue(), 199);

    // A table the content left out reads as 0.
    balance->CharParameters.resize(4);
    CharacterStaticInfo::Init(balance, nullptr, nullptr);
    EXPECT_EQ(calc.GetMPValue(), 0);
    EXPECT_EQ(calc.GetStaminaValue(), 0);
    CharacterStaticInfo::Init(std::make_shared<CharacterBalanceStorage>(), nullptr, nullptr);
}

TEST_F(Calculator, SmallRules) {
    for (auto [c5, regen] :
         {std::pair{0, 1.0f}, std::pair{1, 1.0f}, std::pair{28, 10.0f}, std::pair{99, 99 / 2.8f}}) {
        calc.SetCharacteristics(Stats({0, 0, 0, 0, 0, c5, 0, 9}));
        // Characteristic 5 divided by 2.8, but at least 1: a value of 1 would give about 0.36 and
        // is raised, while 28 gives 10.
        EXPECT_FLOAT_EQ(calc.GetMPRegenValue(), regen) << c5;
    }
    // Relies on the last round of the loop, which left characteristic 7 at 9; the boost is three
    // times that.
    EXPECT_EQ(calc.GetFaithHealBoost(), 27);
    EXPECT_EQ(calc.GetLevelUpCost(12), 1008);
    EXPECT_EQ(CharacterCalculator::GetBaseAttackRate(Stats({3, 4, 5, 0, 0, 6, 0, 0})),
              (std::array<int, 2>{7, 11}));
    calc.physDefenceRate = 40;
    // 125 percent of the defence rate of 40.
    EXPECT_EQ(calc.GetPDStatusMult(125), 50);
    EXPECT_EQ(calc.SerializeNewDefence(), (std::vector<int>{40, 1}));
}

}  // namespace
}  // namespace tharnvale
