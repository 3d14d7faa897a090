/*
 * Pins down the scalar maths helpers: angle wrapping, stepping and smoothing towards a target,
 * conversion to int, approximate equality and interpolation. Most tests run a small table of
 * inputs through one helper, with the edge cases as ordinary rows. The SmoothDamp tests instead
 * simulate frames, feeding each result and the velocity, which the call updates by reference, into
 * the next call.
 */
#include "engine/core/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct AngleCase {
    float current, target, expected;
};

TEST(Mathf, DeltaAngleIsShortestSignedTurn) {
    // Results lie above -180 and up to 180, so a half turn is +180 in either direction. For 1000
    // to -1000 the difference is -2000, and adding six full turns gives 160; 0 to 181 is shorter
    // backwards, at -179.
    const AngleCase cases[] = {
        {0, 90, 90},   {90, 0, -90},   {350, 10, 20}, {10, 350, -20},
        {0, 180, 180}, {0, -180, 180}, {0, 540, 180}, {0, 181, -179},
        {720, 0, 0},   {-10, 10, 20},  {45, 45, 0},   {1000, -1000, 160},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-3f)
            << c.current << " -> " << c.target;
    }
}

TEST(Mathf, RepeatAndPingPongWrapIntoRange) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat restarts at each multiple of length, while PingPong runs up and back down over twice
    // the length. With t 5 and length 3, Repeat gives 5 - 3 = 2 and PingPong has come back from 3
    // to 1. Negative input still lands in range: -1 becomes 2 and 1.
    const Case cases[] = {
        {0, 3, 0, 0},  {1, 3, 1, 1},          {3, 3, 0, 3},      {5, 3, 2, 1},
        {-1, 3, 2, 1}, {7.5f, 2.5f, 0, 2.5f}, {-7, 360, 353, 7}, {6, 3, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-4f) << c.t << " " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-4f) << c.t << " " << c.length;
    }
    // A tiny negative value must not come back as length itself.
    EXPECT_LT(Mathf::Repeat(-1e-7f, 360.0f), 360.0f);
    // A zero length must give 0, where a plain division by it would lead to NaN.
    EXPECT_EQ(Mathf::Repeat(5.0f, 0.0f), 0.0f);
}

TEST(Mathf, AngleHelpersCrossZeroTheShortWay) {
    // The turn from 350 to 10 is +20, so halfway is 360; the result is not wrapped back to 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 2.0f), 370, 1e-4f);  // t is clamped
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
    // The step of 30 covers the whole 20 degree turn, so the target itself comes back as 10, not
    // as 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 30), 10, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(10, 350, 5), 5, 1e-4f);
}

TEST(Mathf, MoveTowardsStopsAtTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
}

TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
    struct Case {
        float smoothTime, deltaTime;
    };
    // Frame-sized steps and steps much longer than the smoothing time.
    const Case cases[] = {{0.3f, 1 / 60.0f}, {1.0f, 1 / 30.0f}, {0.1f, 0.5f}, {0.05f, 1.0f}};
    for (const auto& c : cases) {
        float value = 0.0f;
        float velocity = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            const float next =
                Mathf::SmoothDamp(value, 10.0f, velocity, c.smoothTime, kInf, c.deltaTime);
            // Checked at each step, because a final value near 10 would hide an overshoot that
            // later settled.
            ASSERT_GE(next, value) << "moved backwards at step " << i;
            ASSERT_LE(next, 10.0f) << "overshot at step " << i;
            value = next;
        }
        EXPECT_NEAR(value, 10.0f, 1e-4f) << c.smoothTime << " " << c.deltaTime;
    }
}

TEST(Mathf, SmoothDampSnapsToTargetInsteadOfPassingIt) {
    // Coming in fast enough that one step would carry far beyond the target.
    float velocity = 100.0f;
    // At 100 units per second a 0.1 second step could cover 10 units with only 0.1 left. The value
    // must land exactly on the target and the velocity drop to zero, or the next step would carry
    // on past it.
    const float next = Mathf::SmoothDamp(9.9f, 10.0f, velocity, 1.0f, kInf, 0.1f);
    EXPECT_EQ(next, 10.0f);
    EXPECT_EQ(velocity, 0.0f);

    // The mirrored approach guards the overshoot test against working in one direction only.
    velocity = -100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(-9.9f, -10.0f, velocity, 1.0f, kInf, 0.1f), -10.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(Mathf, SmoothDampSpeedIsCappedByMaxSpeed) {
    const float dt = 1 / 60.0f;
    float value = 0.0f;
    float velocity = 0.0f;
    float speed = 0.0f;
    // 300 steps of 1/60 second at no more than 5 units per second cover at most 25 of the 1000
    // units, so the target stays far away throughout.
    for (int i = 0; i < 300; ++i) {
        const float next = Mathf::SmoothDamp(value, 1000.0f, velocity, 0.2f, 5.0f, dt);
        // Speed is measured from the positions themselves, so the cap is tested on real movement
        // and not on the reported velocity.
        speed = (next - value) / dt;
        ASSERT_LE(speed, 5.0f);
        value = next;
    }
    // Far from the target it cruises just under the cap (the spring lags it slightly).
    EXPECT_GT(speed, 0.9f * 5.0f);
}

TEST(Mathf, SmoothDampWithZeroDeltaTimeStaysPutAndFinite) {
    float velocity = 0.0f;
    // Already at the target with no time passing, a velocity found by dividing distance by time
    // would be 0/0, which is NaN.
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.3f, kInf, 0.0f), 3.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(Mathf, SmoothDampAngleTurnsTheShortWay) {
    float angle = 350.0f;
    float velocity = 0.0f;
    angle = Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.3f, kInf, 1 / 60.0f);
    EXPECT_GT(angle, 350.0f);
    for (int i = 0; i < 600; ++i) {
        angle = Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.3f, kInf, 1 / 60.0f);
    }
    // Compared as a turn because the angle climbs past 360 and may settle near 370, which is the
    // same direction as 10.
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10.0f), 0.0f, 1e-3f);
}

struct IntCase {
    float value;
    int expected;
};

// Casting a float outside the int range, or NaN, is undefined behaviour in C++. The rows require
// NaN to become 0 and values out of range to stop at the nearest limit.
TEST(Mathf, TruncateToIntIsTowardZeroAndNeverUndefined) {
    const IntCase cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {-0.0f, 0},
        {kNaN, 0},
        {kInf, INT_MAX},
        {-kInf, INT_MIN},
        {1e20f, INT_MAX},
        {-1e20f, INT_MIN},
        {2147483648.0f, INT_MAX},     // 2^31, first float above the range
        {2147483520.0f, 2147483520},  // largest float below 2^31
        {-2147483648.0f, INT_MIN},    // -2^31 is representable
    };
    for (const auto& c : cases) EXPECT_EQ(Mathf::TruncateToInt(c.value), c.expected) << c.value;
}

TEST(Mathf, RoundToIntSendsHalvesToEven) {
    // 2.5 goes to 2 but 3.5 to 4. The 0.49999997 rows catch rounding done by adding 0.5 and taking
    // the floor: that sum rounds up to 1 in float.
    const IntCase cases[] = {
        {0.5f, 0},        {1.5f, 2},         {2.5f, 2},     {3.5f, 4},        {-0.5f, 0},
        {-1.5f, -2},      {-2.5f, -2},       {2.49999f, 2}, {2.50001f, 3},    {-2.50001f, -3},
        {0.49999997f, 0}, {-0.49999997f, 0}, {kNaN, 0},     {1e20f, INT_MAX}, {-1e20f, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected) << c.value;
}

TEST(Mathf, FloorAndCeilToIntRoundOutwardOnNegatives) {
    EXPECT_EQ(Mathf::FloorToInt(-2.1f), -3);
    EXPECT_EQ(Mathf::CeilToInt(-2.9f), -2);
    EXPECT_EQ(Mathf::FloorToInt(2.9f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.1f), 3);
    EXPECT_EQ(Mathf::FloorToInt(kNaN), 0);
    EXPECT_EQ(Mathf::CeilToInt(3e9f), INT_MAX);
}

TEST(Mathf, ApproximatelyUsesRelativeTolerance) {
    struct Case {
        float a, b;
        bool expected;
    };
    // The allowed gap scales with the operands: 0.5 passes at a million, while 0.00001 fails at 1.
    // Equal infinities must match even though their difference is NaN.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false}, {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {0.0f, 1e-45f, true},    {0.0f, 1e-30f, false},
        {kInf, kInf, true},         {kNaN, kNaN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(Mathf, InterpolationClampsAndHandlesDegenerateRange) {
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
    EXPECT_EQ(Mathf::Lerp(0, 10, -1), 0);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // An empty range has no fraction to compute, so the result is 0 instead of a division by zero.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    // The curve is 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, times the range of
    // 10.
    EXPECT_NEAR(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f, 1e-5f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.5f), -1.0f);
}

}  // namespace
}  // namespace engine
