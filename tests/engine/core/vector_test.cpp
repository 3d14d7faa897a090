/*
 * Pins down the numeric contract of the vector types: which results must be exact, which only
 * near, and what zero, tiny, NaN or infinite input gives. Plain equality is used where a result
 * must land exactly, and NearVector or EXPECT_NEAR where rounding is allowed. Several tests run
 * tables of cases through one loop, and the damping tests step a simulated motion and check each
 * step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/math.h"
#include "engine/core/math_matchers.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vector, NormalizedGivesUnitOrZeroNeverNaN) {
    struct Case {
        Vector3 input, expected;
    };
    // The cut-off lies between 1e-6, which gives zero, and 2e-5, which gives a unit vector. A NaN
    // component makes the length NaN, and that too must end as zero.
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, 0, -2}, {0, 0, -1}},
        {{2e-5f, 0, 0}, {1, 0, 0}},  // just above the cut-off still normalises
        {{0, 0, 0}, {0, 0, 0}},       {{1e-6f, 0, 0}, {0, 0, 0}},
        {{kNaN, 1, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(c.input.normalized(), NearVector(c.expected, 1e-6f));
        Vector3 inPlace = c.input;
        inPlace.Normalize();
        // The in-place form must match exactly. Even the NaN case can be compared this way,
        // because its result is zero and NaN never equals itself.
        EXPECT_EQ(inPlace, c.input.normalized());
    }
    EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero());
    EXPECT_EQ(Vector4(0, 0, 0, 0).normalized(), Vector4::zero());
    EXPECT_THAT(Vector2(0, -5).normalized(), NearVector(Vector2(0, -1), 1e-6f));
}

TEST(Vector, EqualityIsExactAndApproximatelyIsNot) {
    const Vector3 a(1, 2, 3);
    // Floats near 3 are about 2.4e-7 apart, so this literal lands two steps above 3: unequal, but
    // within the tolerance.
    const Vector3 b(1, 2, 3.0000005f);
    EXPECT_TRUE(a == Vector3(1, 2, 3));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(Vector3::Approximately(a, b));
    EXPECT_FALSE(Vector3::Approximately(a, Vector3(1, 2, 3.001f)));
}

TEST(Vector, CrossFollowsLeftHandedAxes) {
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    // Swapping the operands flips the sign, so up and right give back where right and up gave
    // forward.
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::right()), Vector3::back());
}

TEST(Vector, AngleInDegreesIsZeroForZeroVectors) {
    struct Case {
        Vector3 from, to;
        float expected;
    };
    // In the last case the cosine is about 1 - 5e-9, which rounds to 1 in float, so an arc cosine
    // would give 0. The true angle is 1e-4 radians, or 0.00573 degrees.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{1, 0, 0}, {-2, 0, 0}, 180},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{0, 0, 3}, {0, 0, 1}, 0},
        {{0, 0, 0}, {1, 0, 0}, 0},
        {{0, 0, 0}, {0, 0, 0}, 0},
        // Below float resolution of the cosine; must still measure, not round to 0.
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},
    };
    for (const auto& c : cases) {
        // The tolerance is far below 0.00573, so a result of 0 fails the smallest case.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-5f)
            << ::testing::PrintToString(c.from) << " " << ::testing::PrintToString(c.to);
    }
    EXPECT_NEAR(Vector2::Angle({1, 0}, {0, -1}), 90, 1e-5f);
    EXPECT_EQ(Vector2::Angle({0, 0}, {0, -1}), 0);
}

TEST(Vector, SignedAngleSignFollowsRotationAboutAxis) {
    // Turning from forward to right about up is positive; reversing either the turn or the axis
    // changes the sign.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90,
                1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90,
                1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90,
                1e-4f);
    // Agrees with the rotation that AngleAxis builds for the same axis.
    const Vector3 turned = Quaternion::AngleAxis(30, Vector3::up()) * Vector3::forward();
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), turned, Vector3::up()), 30, 1e-3f);

    // In two dimensions counter-clockwise is positive, from right (1, 0) to up (0, 1).
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90, 1e-4f);
}

TEST(Vector, MoveTowardsStepsByDistanceAndLandsExactly) {
    const Vector3 from(0, 0, 0);
    const Vector3 to(3, 4, 0);
    // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0).
    EXPECT_THAT(Vector3::MoveTowards(from, to, 1), NearVector(Vector3(0.6f, 0.8f, 0), 1e-6f));
    EXPECT_EQ(Vector3::MoveTowards(from, to, 5), to);
    EXPECT_EQ(Vector3::MoveTowards(from, to, 100), to);
    // With no distance left there is no direction to divide out, and the target must come back
    // unchanged.
    EXPECT_EQ(Vector3::MoveTowards(to, to, 1), to);
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {0, 2}, 5), Vector2(0, 2));
}

TEST(Vector, ClampMagnitudeOnlyShortens) {
    EXPECT_THAT(Vector3::ClampMagnitude({0, 10, 0}, 2), NearVector(Vector3(0, 2, 0), 1e-6f));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 1, 0}, 2), Vector3(0, 1, 0));
    // The length of (3, 4, 12) is 13, so the limit halves it.
    EXPECT_NEAR(Vector3::ClampMagnitude({3, 4, 12}, 6.5f).magnitude(), 6.5f, 1e-5f);
}

TEST(Vector, ProjectionsSplitAVector) {
    const Vector3 v(2, 3, -1);
    const Vector3 normal(0, 2, 0);  // deliberately not unit length
    const Vector3 along = Vector3::Project(v, normal);
    const Vector3 inPlane = Vector3::ProjectOnPlane(v, normal);
    // The dot product of v and normal is 6 and that of normal with itself is 4, so the result is
    // 1.5 times (0, 2, 0). Leaving out the division would only work for unit normals.
    EXPECT_THAT(along, NearVector(Vector3(0, 3, 0), 1e-6f));
    EXPECT_THAT(inPlane, NearVector(Vector3(2, 0, -1), 1e-6f));
    EXPECT_THAT(along + inPlane, NearVector(v, 1e-6f));
    // A zero normal has no direction: the projection is zero and the plane part is all of v, so
    // the two still add up to v.
    EXPECT_EQ(Vector3::Project(v, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::zero()), v);
}

TEST(Vector, ReflectMirrorsAboutNormal) {
    // The dot product with up is -1, and taking away twice that along up turns y from -1 into 1.
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector3::Reflect({0, 0, 2}, Vector3::back()), Vector3(0, 0, -2));
    EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::up()), Vector2(1, 1));
}

TEST(Vector, LerpClampsButUnclampedExtrapolates) {
    const Vector3 a(0, 0, 0);
    const Vector3 b(2, 4, -6);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1, 2, -3));
    // Lerp holds t within 0 and 1, so 2 gives b and -1 gives a, while LerpUnclamped doubles b.
    EXPECT_EQ(Vector3::Lerp(a, b, 2), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2), Vector3(4, 8, -12));
    EXPECT_EQ(Vector4::Lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 3), Vector4::one());
}

TEST(Vector, SmoothDampReachesTargetWithoutOvershoot) {
    const Vector3 target(10, -5, 3);
    Vector3 position;
    // SmoothDamp updates this through a reference; the same variable must go into each step, or
    // the motion loses its speed between calls.
    Vector3 velocity;
    float lastDistance = Vector3::Distance(position, target);
    // A thousand steps of 1/60 second are about 16.7 seconds, many times the smoothing time of
    // 0.25. The start is the origin, so the dot product below turns negative once the position is
    // past the target.
    for (int i = 0; i < 1000; ++i) {
        position =
            Vector3::SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, 1 / 60.0f);
        const float distance = Vector3::Distance(position, target);
        ASSERT_LE(distance, lastDistance) << "moved away at step " << i;
        // Stays on the straight segment, so never beyond the target.
        ASSERT_GE(Vector3::Dot(position - target, Vector3::zero() - target), -1e-3f)
            << "passed the target at step " << i;
        lastDistance = distance;
    }
    EXPECT_THAT(position, NearVector(target, 1e-4f));

    // A fast approach that would pass the target snaps onto it and stops.
    velocity = Vector3(0, 0, 200);
    // Only 0.1 is left to cover, but a speed of 200 over 0.1 seconds would go far beyond. Both the
    // position and the zeroed velocity must be exact.
    EXPECT_EQ(Vector3::SmoothDamp({0, 0, 9.9f}, {0, 0, 10}, velocity, 1, Mathf::Infinity, 0.1f),
              Vector3(0, 0, 10));
    EXPECT_EQ(velocity, Vector3::zero());
}

TEST(Vector, SmoothDampSpeedLimitAppliesToLength) {
    const float dt = 1 / 60.0f;
    Vector3 position;
    Vector3 velocity;
    Vector3 step;
    // Three hundred steps last 5 seconds, so at speed 5 at most 25 of the 500 units are covered
    // and the motion is still held at the cap when the loop ends.
    for (int i = 0; i < 300; ++i) {
        const Vector3 next = Vector3::SmoothDamp(position, {300, 400, 0}, velocity, 0.2f, 5, dt);
        step = next - position;
        ASSERT_LE(step.magnitude() / dt, 5.0f);
        position = next;
    }
    // Capped as a whole, not per axis: the path stays straight at just under the cap.
    EXPECT_GT(step.magnitude() / dt, 0.9f * 5.0f);
    // The target direction is (300, 400) / 500; limiting each axis alone would bend it towards the
    // diagonal.
    EXPECT_THAT(step.normalized(), NearVector(Vector3(0.6f, 0.8f, 0), 1e-4f));
}

TEST(Vector, ConversionsAndIndexing) {
    EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
    EXPECT_EQ(Vector3(1, 2, 3).ToVector2(), Vector2(1, 2));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1).ToVector3(), Vector3(1, 2, 3));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1).w, 1);

    Vector3 v(1, 2, 3);
    // The index returns a reference, so writing to 2 changes z and leaves the other components
    // alone.
    v[2] = 7;
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v.z, 7);
    Vector4 h(1, 2, 3, 4);
    h[3] = 9;
    EXPECT_EQ(h.w, 9);
}

TEST(Vector, IsFiniteRefusesANaNOrInfinityInAnyComponent) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kMax = std::numeric_limits<float>::max();
    // The largest finite values must pass; a check that squared the components would overflow to
    // infinity and refuse them.
    EXPECT_TRUE(IsFinite(Vector3(-kMax, 0, kMax)));
    EXPECT_TRUE(IsFinite(Quaternion(0, -kMax, kMax, 1)));
    for (const float bad : {kNaN, kInf, -kInf})
        for (int i = 0; i < 4; ++i) {
            // Starts from finite values each time, so the one bad component alone decides the
            // result.
            Quaternion q(0, 0, 0, 1);
            (i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w) = bad;
            EXPECT_FALSE(IsFinite(q)) << "component " << i << " = " << bad;
            // Index 3 is the quaternion's w; Vector3 has no fourth component to write.
            if (i == 3) continue;
            Vector3 v = Vector3::one();
            v[i] = bad;
            EXPECT_FALSE(IsFinite(v)) << "component " << i << " = " << bad;
        }
}

}  // namespace
}  // namespace engine
