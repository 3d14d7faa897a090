/*
 * Pins down the numbers of two combat calculations: integer damage from defence and attack, and
 * how long a hit staggers its target. Stagger takes two steps, first a factor from the disbalance
 * and the target's maximum balance, then a band that turns that factor into a time or into no
 * stagger. Each step has its own table of cases, one test per row, and the last test chains the
 * two.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>

#include "game/data/calculator/damage_formula.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {
namespace {

struct DamageCase {
    int defence;
    int attack;
    int damage;
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe a
// failing row; without it the struct would be dumped as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.defence << " vs " << c.attack;
}

class DamageFormula : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageFormula, GivesTheTunedValue) {
    EXPECT_EQ(CalculateDamage(GetParam().defence, GetParam().attack), GetParam().damage);
}

// Every branch of the formula, with the values the balance was tuned against.
INSTANTIATE_TEST_SUITE_P(WorkedValues, DamageFormula,
                         ::testing::Values(DamageCase{0, 100, 90}, DamageCase{15, 100, 90},
                                           DamageCase{16, 100, 88}, DamageCase{30, 100, 74},
                                           DamageCase{50, 100, 65}, DamageCase{99, 100, 30},
                                           DamageCase{100, 100, 41}, DamageCase{200, 100, 15},
                                           DamageCase{1000, 100, 9}, DamageCase{40, 200, 167},
                                           DamageCase{5, 0, 0}, DamageCase{1, 1, 0}));

// Debuffs can push an attack to zero or below; such a hit against no defence would divide by
// zero in the last branch. It does no damage instead of converting an infinity to an int.
INSTANTIATE_TEST_SUITE_P(NonFinite, DamageFormula,
                         ::testing::Values(DamageCase{0, -1, 0}, DamageCase{0, -500, 0},
                                           DamageCase{0, 0, 0}, DamageCase{0, INT_MIN, 0},
                                           DamageCase{INT_MIN, -1, 0}));

// Under the sanitiser build an out-of-range float to int conversion or an integer overflow
// anywhere in the formula aborts this test.
TEST(DamageFormula, ExtremeValuesNeitherOverflowNorGoNegative) {
    for (int d : {INT_MIN, -100, 0, 1, 100, INT_MAX})
        for (int v : {0, 1, 100, INT_MAX}) EXPECT_GE(CalculateDamage(d, v), 0) << d << " vs " << v;
    // Negative attacks carry no promise about the sign of the result here, so it is dropped and
    // the calls only have to complete.
    for (int d : {INT_MIN, -100, 0, 1, 100, INT_MAX})
        for (int v : {INT_MIN, -100}) CalculateDamage(d, v);
    // INT_MAX has no exact float and rounds up to 2^31, while 0.9f lies slightly below 0.9. The
    // result is therefore 1932735232, not the 1932735282 that exact arithmetic would give.
    EXPECT_EQ(CalculateDamage(0, INT_MAX), 1932735232);  // 0.9f × 2^31
}

// The expected factor is a closed range rather than one value, which leaves room for float
// rounding.
struct StaggerCase {
    float disbalance;
    float balanceMax;
    float factorMin;
    float factorMax;
};

void PrintTo(const StaggerCase& c, std::ostream* os) {
    *os << c.disbalance << " on " << c.balanceMax;
}

class StaggerStrength : public ::testing::TestWithParam<StaggerCase> {};

TEST_P(StaggerStrength, SquaresTheScaledShareOfTheBalance) {
    const float factor = Disbalansirovanie(GetParam().disbalance, GetParam().balanceMax);
    EXPECT_GE(factor, GetParam().factorMin);
    EXPECT_LE(factor, GetParam().factorMax);
}

// The rows fit 62 × (disbalance / balanceMax)². A full share gives 62, a tenth gives 62 × 0.01 =
// 0.62, and squaring drops the sign of -40. In the last row 3e30 squared exceeds the float range,
// and the expected answer is 0.
INSTANTIATE_TEST_SUITE_P(
    Factors, StaggerStrength,
    ::testing::Values(StaggerCase{40, 40, 61.99f, 62.0f}, StaggerCase{4, 40, 0.619f, 0.62f},
                      StaggerCase{0, 40, 0, 0}, StaggerCase{-40, 40, 61.99f, 62.0f},
                      // No balance at all cannot be staggered: never an infinity or NaN.
                      StaggerCase{30, 0, 0, 0}, StaggerCase{0, 0, 0, 0}, StaggerCase{30, -5, 0, 0},
                      StaggerCase{30, std::numeric_limits<float>::quiet_NaN(), 0, 0},
                      StaggerCase{3e30f, 1, 0, 0}));

struct BandCase {
    float amount;
    std::optional<float> time;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.amount;
}

class StaggerTime : public ::testing::TestWithParam<BandCase> {};

TEST_P(StaggerTime, FallsInItsBand) {
    EXPECT_EQ(CharacterStaticInfo::DisbalanceTimeFor(GetParam().amount), GetParam().time);
}

// A band includes its upper edge: exactly 1 gives no stagger, exactly 15 still gives 0.3 and
// exactly 45 still gives 0.8. NaN must end as no stagger too, not fall through to the longest
// time.
INSTANTIATE_TEST_SUITE_P(
    Bands, StaggerTime,
    ::testing::Values(BandCase{0, std::nullopt}, BandCase{1, std::nullopt}, BandCase{1.0001f, 0.3f},
                      BandCase{15, 0.3f}, BandCase{15.1f, 0.6f}, BandCase{30, 0.6f},
                      BandCase{30.5f, 0.8f}, BandCase{45, 0.8f}, BandCase{45.1f, 1.0f},
                      BandCase{1000, 1.0f},
                      BandCase{std::numeric_limits<float>::quiet_NaN(), std::nullopt}));

// Worked through: 30 on 40 is a share of 0.75, so the factor is 62 × 0.5625 = 34.9 and the time
// 0.8. The same hit on 100 gives 5.58 and 0.3, and 10 on 100 gives 0.62, below the first band.
TEST(StaggerTime, FollowsTheHitAgainstTheBalance) {
    struct Hit {
        float disbalance;
        float balanceMax;
        std::optional<float> time;
    };
    for (const Hit& hit : {Hit{30, 40, 0.8f}, Hit{30, 100, 0.3f}, Hit{10, 100, std::nullopt},
                           Hit{60, 60, 1.0f}, Hit{25, 40, 0.6f}, Hit{30, 0, std::nullopt}})
        EXPECT_EQ(CharacterStaticInfo::DisbalanceTimeFor(
                      Disbalansirovanie(hit.disbalance, hit.balanceMax)),
                  hit.time)
            << hit.disbalance << " on " << hit.balanceMax;
}

}  // namespace
}  // namespace tharnvale
