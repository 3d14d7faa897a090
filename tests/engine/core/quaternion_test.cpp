/*
 * Pins the conventions the rest of the engine relies on: angles in degrees, left-handed axes, the
 * right operand of a product applied first, and Euler angles applied as roll, pitch, yaw.
 * Rotations are judged by what they do to vectors or through SameRotation, because q and -q turn
 * everything alike while == compares them as different. Degenerate input, such as a zero axis or a
 * zero direction, is expected to give exactly the identity.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/math_matchers.h"

namespace engine {
namespace {

constexpr float kDegrees = 1e-3f;  // rotation tolerance

TEST(Quaternion, DefaultIsIdentity) {
    EXPECT_EQ(Quaternion(), Quaternion::identity());
    EXPECT_EQ(Quaternion() * Vector3(1, 2, 3), Vector3(1, 2, 3));
}

// Each row turns the input by +90 degrees about the axis. About up, forward (0, 0, 1) goes to
// right (1, 0, 0); a right-handed convention would send it to the left.
TEST(Quaternion, PositiveTurnsFollowLeftHandedAxes) {
    struct Case {
        Vector3 axis, input, expected;
    };
    const Case cases[] = {
        {Vector3::up(), Vector3::forward(), Vector3::right()},  // yaw right
        {Vector3::up(), Vector3::right(), Vector3::back()},
        {Vector3::right(), Vector3::forward(), Vector3::down()},  // pitch nose down
        {Vector3::forward(), Vector3::right(), Vector3::up()},    // roll
    };
    for (const auto& c : cases) {
        EXPECT_THAT(Quaternion::AngleAxis(90, c.axis) * c.input, NearVector(c.expected, 1e-6f));
    }
    // Euler takes its angles as x, y, z, so the middle one is the yaw.
    EXPECT_THAT(Quaternion::Euler(0, 90, 0) * Vector3::forward(),
                NearVector(Vector3::right(), 1e-6f));
}

// In yaw * pitch * roll the rightmost factor reaches the vector first, which makes roll the first
// turn. The reversed product must differ, or these angles could not tell the two orders apart.
TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    const Quaternion yaw = Quaternion::AngleAxis(45, Vector3::up());
    const Quaternion pitch = Quaternion::AngleAxis(30, Vector3::right());
    const Quaternion roll = Quaternion::AngleAxis(60, Vector3::forward());
    EXPECT_THAT(Quaternion::Euler(30, 45, 60), SameRotation(yaw * pitch * roll, kDegrees));
    EXPECT_FALSE(Quaternion::Approximately(Quaternion::Euler(30, 45, 60), roll * pitch * yaw));

    // The same order for arbitrary angles, checked on a vector.
    const Vector3 v(0.3f, -1.2f, 2.0f);
    // The turns are applied to the vector one at a time, so this check does not depend on the
    // quaternion product.
    const Vector3 expected = Quaternion::AngleAxis(-150, Vector3::up()) *
                             (Quaternion::AngleAxis(80, Vector3::right()) *
                              (Quaternion::AngleAxis(-20, Vector3::forward()) * v));
    EXPECT_THAT(Quaternion::Euler(80, -150, -20) * v, NearVector(expected, 1e-5f));
}

// Traced for forward: in a * b the pitch b sends it down and the yaw a leaves down alone. In b * a
// the yaw sends it right, and the pitch about right leaves it there.
TEST(Quaternion, ComposingAppliesRightOperandFirst) {
    const Quaternion a = Quaternion::AngleAxis(90, Vector3::up());
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::right());
    const Vector3 v = Vector3::forward();
    EXPECT_THAT((a * b) * v, NearVector(a * (b * v), 1e-6f));
    EXPECT_THAT((a * b) * v, NearVector(Vector3::down(), 1e-6f));
    EXPECT_THAT((b * a) * v, NearVector(Vector3::right(), 1e-6f));
}

// Angles come back in [0, 360): -45 becomes 315, 725 becomes 5 and -365 becomes 355. The pitches
// stay within 90 degrees of level, because beyond that a second triple describes the same
// rotation, as (80, 180, 180) does for (100, 0, 0), and the input need not come back.
TEST(Quaternion, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 input, expected;
    };
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},     {{0, 0, 0}, {0, 0, 0}},
        {{-45, 10, 350}, {315, 10, 350}}, {{10, -90, 20}, {10, 270, 20}},
        {{0, 180, 0}, {0, 180, 0}},       {{-80, 200, 170}, {280, 200, 170}},
        {{89, 123, 45}, {89, 123, 45}},   {{-89.5f, 300, 10}, {270.5f, 300, 10}},
        {{5, 725, -365}, {5, 5, 355}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.input).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            // A zero angle may come back just under 360 through rounding, so the two are compared
            // as angles and not as plain numbers.
            EXPECT_THAT(e[i], SameAngle(c.expected[i], 0.01f))
                << "axis " << i << " of " << ::testing::PrintToString(c.input);
        }
    }
}

// At a pitch of 90 degrees yaw and roll turn about the same line, so many triples give one
// rotation: (90, 30, 40) equals (90, 350, 0), as only yaw minus roll counts. The angles therefore
// can't be compared with the input, only the rotation they rebuild.
TEST(Quaternion, EulerAnglesStraightUpOrDownStillRebuildTheRotation) {
    const Vector3 cases[] = {{90, 30, 0}, {90, 30, 40}, {-90, 200, 75}, {270, 10, 10}};
    for (const auto& angles : cases) {
        const Quaternion q = Quaternion::Euler(angles);
        EXPECT_THAT(Quaternion::Euler(q.eulerAngles()), SameRotation(q, 0.05f))
            << ::testing::PrintToString(angles);
    }
}

// The directions include lengths other than 1 and both vertical ones, where the default up is
// parallel to the view and cannot fix the roll.
TEST(Quaternion, LookRotationFacesDirection) {
    const Vector3 directions[] = {
        {0, 0, 1}, {1, 0, 0}, {0, 0, -3}, {1, 2, 3}, {-0.2f, -5, 0.1f}, {0, 1, 0}, {0, -2, 0},
    };
    for (const auto& d : directions) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_THAT(q * Vector3::forward(), NearVector(d.normalized(), 1e-5f))
            << ::testing::PrintToString(d);
        EXPECT_THAT(Quaternion::Inverse(q) * d.normalized(), NearVector(Vector3::forward(), 1e-5f));
        EXPECT_NEAR(q.sqrMagnitude(), 1.0f, 1e-5f);
        // Up stays as upright as the direction allows.
        const Vector3 up = q * Vector3::up();
        const Vector3 dn = d.normalized();
        // The cross product's length is the sine of the angle to the vertical. Near zero there is
        // no upright pose to compare with, so only the facing and unit length are checked.
        if (Vector3::Cross(Vector3::up(), dn).magnitude() > 1e-3f) {
            EXPECT_GT(up.y, 0.0f);
            EXPECT_NEAR(Vector3::Dot(up, dn), 0.0f, 1e-5f);
            EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);  // no roll
        }
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

// The custom up is already perpendicular to forward, so it can be met exactly.
TEST(Quaternion, LookRotationHonoursCustomUp) {
    const Quaternion q = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
    EXPECT_THAT(q * Vector3::forward(), NearVector(Vector3::forward(), 1e-6f));
    EXPECT_THAT(q * Vector3::up(), NearVector(Vector3::right(), 1e-6f));
}

// Several pairs point in opposite directions, where the cross product is zero and gives no axis.
// The last pair is only about 0.06 degrees apart, and lengths differ, since only direction counts.
TEST(Quaternion, FromToRotationMapsDirections) {
    struct Case {
        Vector3 from, to;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},           {{1, 2, 3}, {-3, 0.5f, 2}}, {{0, 0, 1}, {0, 0, 5}},
        {{0, 0, 1}, {0, 0, -1}},          {{0, 1, 0}, {0, -1, 0}},    {{1, 1, 0}, {-2, -2, 0}},
        {{1, 0, 0}, {0.999f, 0.001f, 0}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_THAT(q * c.from.normalized(), NearVector(c.to.normalized(), 1e-5f))
            << ::testing::PrintToString(c.from) << " -> " << ::testing::PrintToString(c.to);
        // Turning by exactly the angle between the vectors means the shortest rotation, with no
        // extra twist about the target.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to),
                    1e-2f);
    }
    // Turning around keeps upright: a half yaw, not a flip.
    EXPECT_THAT(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()),
                SameRotation(Quaternion::AngleAxis(180, Vector3::up()), kDegrees));
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

// The extra turn is multiplied on the right of a, so the expected angle is that turn alone,
// whatever a is. A turn of 270 degrees counts as 90, the shorter way round.
TEST(Quaternion, AngleMeasuresRotationBetween) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = a * Quaternion::AngleAxis(37, Vector3(1, 1, 0));
    EXPECT_NEAR(Quaternion::Angle(a, b), 37, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, -a), 0, 1e-3f);  // same rotation
    EXPECT_NEAR(
        Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(270, Vector3::up())), 90,
        1e-3f);
    // The cosine of half of 0.01 degrees is about 1 - 4e-9, which rounds to 1 in a float, so an
    // angle taken from a float dot product alone would read 0.
    EXPECT_NEAR(Quaternion::Angle(a, a * Quaternion::AngleAxis(0.01f, Vector3::up())), 0.01f,
                1e-4f);
}

TEST(Quaternion, AngleAxisRoundTripsThroughToAngleAxis) {
    const Vector3 axis = Vector3(1, -2, 0.5f).normalized();
    float degrees = 0;
    Vector3 outAxis;
    Quaternion::AngleAxis(75, axis).ToAngleAxis(degrees, outAxis);
    EXPECT_NEAR(degrees, 75, 1e-3f);
    EXPECT_THAT(outAxis, NearVector(axis, 1e-5f));
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::zero()), Quaternion::identity());
}

TEST(Quaternion, SlerpFollowsTheShortArcAtConstantRate) {
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::AngleAxis(120, Vector3::up());
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_THAT(Quaternion::Slerp(from, to, t),
                    SameRotation(Quaternion::AngleAxis(120 * t, Vector3::up()), kDegrees))
            << t;
    }
    // Slerp limits t to 1 and ends at the target, while SlerpUnclamped carries on: 40 degrees at t
    // = 2 gives 80.
    EXPECT_THAT(Quaternion::Slerp(from, to, 2), SameRotation(to, kDegrees));
    EXPECT_THAT(Quaternion::SlerpUnclamped(from, Quaternion::AngleAxis(40, Vector3::up()), 2),
                SameRotation(Quaternion::AngleAxis(80, Vector3::up()), kDegrees));
    // -to is the same rotation; interpolation must not take the long way round.
    EXPECT_THAT(Quaternion::Slerp(from, -to, 0.5f),
                SameRotation(Quaternion::AngleAxis(60, Vector3::up()), kDegrees));
    // Halfway, Lerp meets Slerp by symmetry. The plain average of these two would have a squared
    // length of 0.75, so the length check shows that the result is normalized.
    const Quaternion halfway = Quaternion::Lerp(from, -to, 0.5f);
    EXPECT_THAT(halfway, SameRotation(Quaternion::AngleAxis(60, Vector3::up()), kDegrees));
    EXPECT_NEAR(halfway.sqrMagnitude(), 1.0f, 1e-6f);
}

// The two are 90 degrees apart, so a step of 30 leaves 60. A step of 200 would overshoot and must
// return the target exactly, not a close value.
TEST(Quaternion, RotateTowardsStepsWithoutPassing) {
    const Quaternion from = Quaternion::Euler(0, 10, 0);
    const Quaternion to = Quaternion::Euler(0, 100, 0);
    const Quaternion step = Quaternion::RotateTowards(from, to, 30);
    EXPECT_NEAR(Quaternion::Angle(from, step), 30, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 60, 1e-3f);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 200), to);
    EXPECT_EQ(Quaternion::RotateTowards(to, to, 5), to);
}

// Scaling keeps the ratio of w to x at 4. Four zeros have no length to divide by and give the
// identity.
TEST(Quaternion, NormalizedHasUnitLengthOrIsIdentity) {
    const Quaternion q = Quaternion(1, 2, 3, 4).normalized();
    EXPECT_NEAR(q.sqrMagnitude(), 1.0f, 1e-6f);
    EXPECT_NEAR(q.w / q.x, 4.0f, 1e-5f);
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
}

TEST(Quaternion, EqualityIsExactApproximatelyComparesRotations) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30));
    EXPECT_TRUE(q != -q);
    EXPECT_TRUE(Quaternion::Approximately(q, -q));
    EXPECT_FALSE(Quaternion::Approximately(q, Quaternion::Euler(10, 20, 30.1f)));
}

}  // namespace
}  // namespace engine
