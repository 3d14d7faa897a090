/*
 * Checks the seeded generator from the raw 32-bit stream up to the ranges, fractions and points
 * drawn from it. Bounds are asserted on each draw, while evenness is judged by counts and averages
 * over many draws. Each generator has a fixed seed, so these statistical checks see the same
 * numbers on each run, but a change in how draws are consumed may shift them.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

// Takes the generator by reference, so the caller's sequence moves on by count draws.
std::vector<std::uint32_t> Draw(Random& random, int count) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(random.NextUInt32());
    return out;
}

// Pinned outputs: seeded worlds and replays depend on these never changing between builds,
// compilers or standard libraries.
TEST(Random, SequenceForASeedIsFixed) {
    Random random(42);
    const std::vector<std::uint32_t> expected{3270867926u, 1795671209u, 1924641435u, 1143034755u};
    EXPECT_EQ(Draw(random, 4), expected);
}

TEST(Random, SeedRestartsTheSequenceAndCopiesContinueIt) {
    Random a(7);
    const auto first = Draw(a, 8);
    a.Seed(7);
    EXPECT_EQ(Draw(a, 8), first);

    // The copy is taken in the middle of the sequence and must carry the position as well as the
    // seed.
    Random copy = a;
    EXPECT_EQ(Draw(copy, 5), Draw(a, 5));

    Random other(8);
    EXPECT_NE(Draw(other, 8), first);
}

// The upper bound is exclusive, so {0, 1} can only give 0. The width of {INT_MIN, INT_MAX} is 2^32
// - 1, which does not fit an int. An empty or reversed range returns min, so (5, 3) gives 5.
TEST(Random, IntRangeStaysInsideAndReturnsMinWhenEmpty) {
    struct Case {
        int min;
        int max;
    };
    const Case cases[] = {
        {0, 1}, {0, 6}, {-3, -1}, {-5, 5}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
    Random random(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        for (int i = 0; i < 2000; ++i) {
            const int value = random.Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
        }
    }
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 3), 5);
}

TEST(Random, IntRangeHitsEveryValueEvenly) {
    Random random(3);
    std::array<int, 6> counts{};
    constexpr int kDraws = 60000;
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<std::size_t>(random.Range(0, 6))];
    // Each value is expected 10000 times, give or take 500. The standard deviation is about 91, so
    // an even generator stays well inside.
    for (const int count : counts) EXPECT_NEAR(count, kDraws / 6, kDraws / 6 / 20);
}

TEST(Random, IntRangeCoversBothHalvesOfTheFullRange) {
    Random random(4);
    int negative = 0;
    for (int i = 0; i < 1000; ++i) negative += random.Range(INT_MIN, INT_MAX) < 0 ? 1 : 0;
    EXPECT_NEAR(negative, 500, 60);
}

// Unlike the int overload, the float one may return its upper bound and accepts the bounds in
// either order.
TEST(Random, ValueAndFloatRangeStayInsideTheirBounds) {
    Random random(5);
    double sum = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        sum += value;

        const float ranged = random.Range(-2.5f, 4.0f);
        ASSERT_GE(ranged, -2.5f);
        ASSERT_LE(ranged, 4.0f);
        const float reversed = random.Range(4.0f, -2.5f);
        ASSERT_GE(reversed, -2.5f);
        ASSERT_LE(reversed, 4.0f);
        // The width, 6e38, is beyond the largest float, about 3.4e38, so computing max - min in
        // float would give infinity.
        const float wide = random.Range(-3e38f, 3e38f);
        ASSERT_GE(wide, -3e38f);
        ASSERT_LE(wide, 3e38f);
    }
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
    EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, FractionNeverReachesOne) {
    EXPECT_EQ(Random::FractionOf(0u), 0.0f);
    // 0xFFFFFFFF rounds up to 2^32 as a float, so a plain float division by 2^32 would give
    // exactly 1.
    EXPECT_LT(Random::FractionOf(0xFFFFFFFFu), 1.0f);
    Random random(9);
    double sum = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const float value = random.Fraction();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        sum += value;
    }
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

// Squared lengths are compared, so 0.25 stands for radius 0.5. The averages near zero show that no
// side is favoured, which the length checks alone would miss.
TEST(Random, PointsFillTheUnitSphereAndCircle) {
    Random random(6);
    std::array<double, 3> sphereSum{};
    std::array<double, 2> circleSum{};
    int sphereOuterShell = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const auto p = random.InsideUnitSphere();
        const float sphereLength2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        ASSERT_LE(sphereLength2, 1.0f);
        // Uniform in volume: the shell beyond radius 0.5 holds 7/8 of the points.
        sphereOuterShell += sphereLength2 > 0.25f ? 1 : 0;
        for (std::size_t k = 0; k < 3; ++k) sphereSum[k] += p[k];

        const auto q = random.InsideUnitCircle();
        ASSERT_LE(q[0] * q[0] + q[1] * q[1], 1.0f);
        for (std::size_t k = 0; k < 2; ++k) circleSum[k] += q[k];
    }
    for (const double s : sphereSum) EXPECT_NEAR(s / kDraws, 0.0, 0.02);
    for (const double s : circleSum) EXPECT_NEAR(s / kDraws, 0.0, 0.02);
    EXPECT_NEAR(static_cast<double>(sphereOuterShell) / kDraws, 7.0 / 8.0, 0.01);
}

}  // namespace
}  // namespace engine
