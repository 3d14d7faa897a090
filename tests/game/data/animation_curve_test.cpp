// Curves read a level stretch without looking at their keys; a curve whose keys share a value
// but not level tangents still bulges between them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/data/values/animation_curve.h"

namespace tharnvale {
namespace {

TEST(AnimationCurve, LevelAndBulgingCurves) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<CurveKey> keys;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"no keys", {}, 0.5f, 0.0f},
        {"one key, before", {{0, 2, 0, 0}}, -1.0f, 2.0f},
        {"one key, after", {{0, 2, 0, 0}}, 5.0f, 2.0f},
        {"one key, nan time", {{0, 2, 0, 0}}, nan, 2.0f},
        {"level keys, between", {{0, -3, 0, 0}, {1, -3, 0, 0}, {2, -3, 0, 0}}, 1.5f, -3.0f},
        // Same values, tangents up then down: the midpoint lies above the keys.
        {"bulge", {{0, 1, 2, 2}, {1, 1, -2, -2}}, 0.5f, 1.5f},
        {"one tangent off level", {{0, 1, 0, 4}, {1, 1, 0, 0}}, 0.5f, 1.5f},
        {"ramp", {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

}  // namespace
}  // namespace tharnvale
