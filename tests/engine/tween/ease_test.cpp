/*
 * Checks the easing curves at and beyond their ends, at selected inner points, and through their
 * text names. The kAll list drives the end point and round trip tests, while a separate table
 * holds hand-derived values for some of the curves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

namespace engine {
namespace {

// A curve missing from this list escapes both the end point test and the name test.
constexpr Ease kAll[] = {
    Ease::Linear,    Ease::InQuad,     Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
    Ease::OutCubic,  Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,  Ease::InOutQuart,
    Ease::InSine,    Ease::OutSine,    Ease::InOutSine, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo, Ease::InBack,     Ease::OutBack,   Ease::InOutBack,
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactlyAndClampsOutside) {
    for (Ease e : kAll) {
        SCOPED_TRACE(std::string(EaseName(e)));
        // The ends are compared exactly because a raw formula can miss them: 2^(10(t-1)) is still
        // about 0.001 at t = 0.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
        // NaN fails every ordered comparison, so a plain pair of range checks could let it
        // through; the expected result is the start of the curve.
        EXPECT_EQ(Evaluate(e, std::nanf("")), 0.0f);
    }
}

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

TEST(EaseTest, CurvesAtChosenPoints) {
    const float s = 1.70158f;  // the Back overshoot
    // Expected values come from the closed forms. InOutQuad at 0.25 is 2 * 0.0625 = 0.125 and at
    // 0.75 it is 1 - 2 * 0.0625 = 0.875. InBack at 0.5 is about 0.338 - 0.425 = -0.088, and
    // OutBack mirrors it at about 1.088.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::sqrt(0.5f))},
        {Ease::OutExpo, 0.5f, 1.0f - 1.0f / 32.0f},
        {Ease::InBack, 0.5f, 0.125f * (s + 1.0f) - 0.25f * s},
        // Past the end before settling: the point of the curve.
        {Ease::OutBack, 0.5f, 1.0f + 0.25f * (-(s + 1.0f) * 0.5f + s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
    // The Back curves leave the range 0 to 1 between their ends, so Evaluate may clamp its input
    // but not its result.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRefused) {
    for (Ease e : kAll) EXPECT_EQ(ParseEase(EaseName(e)), e);
    // Lookup is case sensitive: the lower case spelling is refused, not matched to OutQuad.
    EXPECT_FALSE(ParseEase("outquad").has_value());
    EXPECT_FALSE(ParseEase("").has_value());
}

}  // namespace
}  // namespace engine
