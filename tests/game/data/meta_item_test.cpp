/*
 * Checks how an item definition turns its stored arrays into the stats of one instance. Asking
 * with an enchant level returns a raised base pair, and for a shield a raised first additive
 * value, while the definition stays unchanged. Asking without a level returns the arrays as
 * stored. Results that would leave the int range stop at its limits.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <vector>

#include "game/data/model/meta_item.h"

namespace tharnvale {
namespace {

// One definition and level with the two arrays that may change; the remaining arrays are the same
// for each row and are set in the test body.
struct EnchantCase {
    EnchantType type;
    std::vector<int> base;
    std::vector<int> additive;
    int state;
    std::vector<int> expectedBase;
    std::vector<int> expectedAdditive;
};

void PrintTo(const EnchantCase& c, std::ostream* os) {
    *os << static_cast<int>(c.type) << " at " << c.state << " with " << c.base.size() << " base";
}

class GetStatsByEnchant : public ::testing::TestWithParam<EnchantCase> {};

TEST_P(GetStatsByEnchant, RaisesTheBasePairAndOnlyAShieldsBalance) {
    const EnchantCase& c = GetParam();
    MetaItemObject item(7);
    item.EnchantType = c.type;
    item.CustomBaseStats = c.base;
    item.CustomAdditiveStatsValue = c.additive;
    // The three arrays that must pass through unchanged differ in content, so returning one in
    // place of another fails the comparison.
    item.CustomAdditiveStats = {0, 3};
    item.CustomBonusEffects = {0, 5};
    item.CustomBonusEffectValue = {30, 12};

    const ItemStats stats = item.GetStats(c.state);
    EXPECT_EQ(stats[ItemStats::BasePair], c.expectedBase);
    EXPECT_EQ(stats[ItemStats::AdditiveValues], c.expectedAdditive);
    // The other three never depend on the level.
    EXPECT_EQ(stats[ItemStats::BonusCodes], item.CustomAdditiveStats);
    EXPECT_EQ(stats[ItemStats::Characteristics], item.CustomBonusEffects);
    EXPECT_EQ(stats[ItemStats::Amounts], item.CustomBonusEffectValue);
    // And the definition itself is never touched.
    EXPECT_EQ(item.CustomBaseStats, c.base);
    EXPECT_EQ(item.CustomAdditiveStatsValue, c.additive);
}

// The first entry is the one a shield raises; the zeros behind it show that the others stay put.
const std::vector<int> kFive = {10, 0, 0, 0, 0};

// Each type adds its own amount per level to the two base values. A physical weapon at level 2
// goes from {50, 0} to {66, 8}, which is 8 and 4 per level; a bow at level 3 gains 48 and 6, which
// is 16 and 2. A shield adds 3 to both and 5 to the first additive value, so 10 becomes 20 at
// level 2.
INSTANTIATE_TEST_SUITE_P(
    EveryType, GetStatsByEnchant,
    ::testing::Values(
        EnchantCase{EnchantType::PhysicalWeapon, {50, 0}, kFive, 2, {66, 8}, kFive},
        EnchantCase{EnchantType::MagicWeapon, {10, 40}, kFive, 1, {14, 48}, kFive},
        EnchantCase{EnchantType::Bow, {30, 5}, kFive, 3, {78, 11}, kFive},
        EnchantCase{EnchantType::HeavyArmor, {20, 5}, kFive, 1, {30, 9}, kFive},
        EnchantCase{EnchantType::LightArmor, {20, 5}, kFive, 3, {44, 26}, kFive},
        EnchantCase{EnchantType::MageArmor, {5, 20}, kFive, 2, {19, 40}, kFive},
        EnchantCase{EnchantType::Shield, {12, 12}, kFive, 2, {18, 18}, {20, 0, 0, 0, 0}},
        EnchantCase{EnchantType::Jewerly, {1, 2}, kFive, 4, {9, 42}, kFive},
        // Not enchanted: a new base pair equal to the stored one.
        EnchantCase{EnchantType::Shield, {12, 12}, kFive, 0, {12, 12}, kFive},
        // Content that left the arrays short reads the missing entries as 0.
        EnchantCase{EnchantType::HeavyArmor, {}, {}, 2, {20, 8}, {}},
        EnchantCase{EnchantType::Shield, {7}, {}, 1, {10, 3}, {5}},
        // Levels come from item strings other players send and have no bound.
        EnchantCase{EnchantType::Bow, {0, 0}, kFive, INT_MAX, {INT_MAX, INT_MAX}, kFive},
        EnchantCase{EnchantType::Shield, {0, 0}, {}, INT_MIN, {INT_MIN, INT_MIN}, {INT_MIN}}));

// Uses a shield on purpose: it is the type whose additive values could change, and even they must
// come back as stored. The plain indexes also fix the order of the five arrays, which callers may
// address by number.
TEST(GetStats, WithoutALevelHandsOutTheStoredArrays) {
    MetaItemObject item(3);
    item.EnchantType = EnchantType::Shield;
    item.CustomBaseStats = {4, 5};
    item.CustomAdditiveStats = {1};
    item.CustomAdditiveStatsValue = {1, 2, 3, 4, 5};
    item.CustomBonusEffects = {6};
    item.CustomBonusEffectValue = {2};
    const ItemStats stats = item.GetStats();
    EXPECT_EQ(stats[0], item.CustomBaseStats);
    EXPECT_EQ(stats[1], item.CustomAdditiveStats);
    EXPECT_EQ(stats[2], item.CustomAdditiveStatsValue);
    EXPECT_EQ(stats[3], item.CustomBonusEffects);
    EXPECT_EQ(stats[4], item.CustomBonusEffectValue);
    // Arguments are the array and then the entry. Entry 4 is the last of five; entry 5 lies past
    // the end and reads as 0 instead of failing.
    EXPECT_EQ(stats.Value(2, 4), 5);
    EXPECT_EQ(stats.Value(2, 5), 0);
}

}  // namespace
}  // namespace tharnvale
