/*
 * Exercises keyframed curves and colour gradients as pure values built from JSON or constructors,
 * then once more as fields of a data asset. The tests sample Evaluate at chosen times and compare
 * with values worked out by hand, including times outside the keys and objects without keys.
 * Refused input goes through ParseAnimationCurve directly, or through Assets, where the message
 * has to gain the file and field on its way up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "build_paths.h"
#include "engine/anim/animation_curve.h"
#include "engine/anim/gradient.h"
#include "engine/core/assets.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

TEST(AnimationCurveTest, HitsItsKeysAndHoldsTheEndsOutsideThem) {
    const AnimationCurve c = Json::parse("[[0, 1], [1, 3], [2, 2]]").get<AnimationCurve>();
    // Keys given as plain pairs join in straight lines, so 0.5 lies midway between 1 and 3 and
    // gives 2. Times of -5 and 9 show that the end values are held, not extrapolated.
    const std::pair<float, float> samples[] = {{-5.0f, 1.0f}, {0.0f, 1.0f}, {0.5f, 2.0f},
                                               {1.0f, 3.0f},  {1.5f, 2.5f}, {2.0f, 2.0f},
                                               {9.0f, 2.0f}};
    for (auto [t, v] : samples) EXPECT_FLOAT_EQ(c.Evaluate(t), v) << "t = " << t;
}

TEST(AnimationCurveTest, TangentsShapeTheSegmentsBetweenKeys) {
    // Flat ends: the classic ease, 3s^2 - 2s^3.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 4.0f);
    // Time 0.5 is a quarter of the 2 s span: 3 * 0.0625 - 2 * 0.015625 = 0.15625, scaled by the
    // rise of 4.
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 4.0f * 0.15625f);
    EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 2.0f);
    // Tangents given as data: a steep start overshoots the straight line.
    const AnimationCurve steep =
        Json::parse(R"({"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 3},
                                                       [1, 1, 0, 0]]})")
            .get<AnimationCurve>();
    // With a starting slope of 3 the cubic gives 3 * 0.140625 + 0.15625, about 0.58, well above
    // the 0.25 of a straight line.
    EXPECT_GT(steep.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(steep.Evaluate(1.0f), 1.0f);
    // Keys out of order are sorted.
    EXPECT_FLOAT_EQ(Json::parse("[[1, 10], [0, 0]]").get<AnimationCurve>().Evaluate(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
}

TEST(AnimationCurveTest, MalformedKeysAreRefusedWithTheKeyNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"[[0, 1], [1]]", "keys[1]: expected [time, value]"},
        {"[[0, \"a\"]]", "keys[0]: expected finite numbers"},
        {R"([{"time": 0}])", "keys[0]: missing 'value'"},
        {R"([{"time": 0, "value": 1, "inTangent": 0}])", "keys[0]: give both tangents or neither"},
        {R"({"points": []})", "unknown field 'points'"},
        {"3", "expected a list of keys"},
    };
    for (auto [json, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseAnimationCurve(Json::parse(json), &error)) << json;
        EXPECT_THAT(error, HasSubstr(message)) << json;
    }
}

TEST(GradientTest, BlendsColourAndAlphaKeysSeparately) {
    const Gradient g = Json::parse(R"({
        "colorKeys": [{"time": 0, "color": [1, 0, 0]}, {"time": 0.5, "color": [0, 0, 1]}],
        "alphaKeys": [{"time": 0, "alpha": 0}, {"time": 1, "alpha": 1}]})")
                           .get<Gradient>();
    struct Sample {
        float t;
        Color expected;
    };
    // At 0.25 the colour is halfway to its key at 0.5 while alpha is a quarter of the way to its
    // key at 1. At 1 the last colour is held and alpha has just arrived.
    const Sample samples[] = {{0.0f, {1, 0, 0, 0}},    {0.25f, {0.5f, 0, 0.5f, 0.25f}},
                              {0.5f, {0, 0, 1, 0.5f}}, {1.0f, {0, 0, 1, 1}},
                              {-1.0f, {1, 0, 0, 0}},   {2.0f, {0, 0, 1, 1}}};
    for (const Sample& s : samples) {
        const Color c = g.Evaluate(s.t);
        EXPECT_FLOAT_EQ(c.r, s.expected.r) << "t = " << s.t;
        EXPECT_FLOAT_EQ(c.b, s.expected.b) << "t = " << s.t;
        EXPECT_FLOAT_EQ(c.a, s.expected.a) << "t = " << s.t;
    }
}

TEST(GradientTest, FixedModeTakesTheFirstKeyAtOrAfterT) {
    const Gradient g({{Color::red(), 0.2f}, {Color::green(), 0.6f}}, {}, GradientMode::Fixed);
    EXPECT_EQ(g.Evaluate(0.1f), Color::red());
    EXPECT_EQ(g.Evaluate(0.2f), Color::red());
    // 0.3 is past the red key, so the next one, at 0.6, decides. 0.9 has no key after it and keeps
    // the last colour.
    EXPECT_EQ(g.Evaluate(0.3f), Color::green());
    EXPECT_EQ(g.Evaluate(0.9f), Color::green());
    EXPECT_EQ(Gradient().Evaluate(0.5f), Color::white()) << "no keys: opaque white";
}

struct EnchantTable {
    Gradient glow;
    AnimationCurve rise;
};
// The JSON library finds this by argument-dependent lookup, so it must stay in the same namespace
// as EnchantTable.
void from_json(const Json& j, EnchantTable& t) {
    t.glow = j.at("glow").get<Gradient>();
    t.rise = j.at("rise").get<AnimationCurve>();
}

TEST(GradientTest, DataAssetsCarryCurvesAndGradientsAndNameBadFields) {
    Assets assets(THARNVALE_TEST_DATA);
    std::string error;
    auto good = assets.Load<EnchantTable>("enchant", &error);
    ASSERT_TRUE(good) << error;
    EXPECT_FLOAT_EQ(good->glow.Evaluate(1.0f).g, 1.0f);
    EXPECT_FLOAT_EQ(good->rise.Evaluate(0.5f), 10.0f);

    EXPECT_FALSE(assets.Load<EnchantTable>("enchant_bad", &error));
    // The message is checked in three pieces: the file, the path of the field inside it, and the
    // gradient's own complaint.
    EXPECT_THAT(error, HasSubstr("data/enchant_bad.json: "));
    EXPECT_THAT(error, HasSubstr("/glow"));
    EXPECT_THAT(error, HasSubstr("colorKeys[0]: unknown field 'colour'"));
}

}  // namespace
}  // namespace engine
