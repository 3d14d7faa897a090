/*
 * Checks position shakes for their bounds, their exact return to the start, their repeatability by
 * seed and early completion. Most tests create a shake through Tweens and advance it with
 * Engine::Frame, reading the transform afterwards. The last one calls MakeShakePath directly and
 * inspects the generated points without running an engine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/shake.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

// Local positions of a shaken object, one per frame, in a fresh engine of that seed.
std::vector<Vector3> ShakeTrace(uint64_t seed, float duration = 0.5f, float strength = 0.4f) {
    // A new engine for each trace starts the random sequence from the seed again, so no earlier
    // draws can affect the result.
    EngineOptions options;
    options.seed = seed;
    Engine engine(options);
    SceneObject& camera = engine.CreateObject("camTransform");
    camera.transform().SetLocalPosition(Vector3(0.0f, 0.76f, -0.2f));
    engine.System<Tweens>().ShakePosition(camera.transform(), duration, strength);
    std::vector<Vector3> trace;
    // Forty frames of 1/60 s make about 0.67 s, which outlasts the default 0.5 s shake by some ten
    // frames and leaves the object at rest at the end.
    for (int i = 0; i < 40; ++i) {
        engine.Frame(1.0f / 60.0f);
        trace.push_back(camera.transform().localPosition());
    }
    return trace;
}

TEST(ShakeTest, MovesWithinItsStrengthAndReturnsExactlyToTheStart) {
    const Vector3 start(0.0f, 0.76f, -0.2f);
    const std::vector<Vector3> trace = ShakeTrace(1);
    bool moved = false;
    // Covers the first 30 of the 40 frames, the moving part. Adding 10 on the left avoids the
    // unsigned wraparound that size() - 10 would give for a short trace.
    for (size_t i = 0; i + 10 < trace.size(); ++i) {
        const Vector3 offset = trace[i] - start;
        moved = moved || offset.magnitude() > 0.05f;
        // The strength limits each axis separately, so the length of the offset may exceed 0.4.
        // The small allowance covers rounding in the subtraction.
        EXPECT_LE(Mathf::Abs(offset.x), 0.4f + 1e-5f);
        EXPECT_LE(Mathf::Abs(offset.y), 0.4f + 1e-5f);
        EXPECT_LE(Mathf::Abs(offset.z), 0.4f + 1e-5f);
    }
    EXPECT_TRUE(moved);
    // Exact equality matters here, because a small leftover would add up over repeated shakes.
    EXPECT_EQ(trace.back(), start);
}

TEST(ShakeTest, SameSeedSameShakeOtherSeedOtherShake) {
    EXPECT_EQ(ShakeTrace(42), ShakeTrace(42));
    EXPECT_NE(ShakeTrace(42), ShakeTrace(43));
}

TEST(ShakeTest, CompletingAShakeMidWayPutsItBackAndAllowsTheNext) {
    // The camera completes a running shake before it starts the next one.
    Engine engine;
    Tweens& tweens = engine.System<Tweens>();
    SceneObject& camera = engine.CreateObject("camTransform");
    const Vector3 start(1.0f, 2.0f, 3.0f);
    camera.transform().SetLocalPosition(start);
    TweenHandle shake = tweens.ShakePosition(camera.transform(), 1.0f, 0.5f);
    // A quarter of the way into a one second shake, so the object is still displaced.
    engine.Frame(0.25f);
    ASSERT_TRUE(shake.IsPlaying());
    EXPECT_NE(camera.transform().localPosition(), start);
    // Completion takes effect inside the call; the position is checked without another frame.
    shake.Complete();
    EXPECT_EQ(camera.transform().localPosition(), start);
    EXPECT_FALSE(shake.IsActive());

    tweens.ShakePosition(camera.transform(), 0.2f, 0.1f);
    // Five frames of 0.05 s run for 0.25 s, past the 0.2 s duration.
    for (int i = 0; i < 5; ++i) engine.Frame(0.05f);
    EXPECT_EQ(camera.transform().localPosition(), start);
}

TEST(ShakeTest, WithoutFadeOutTheLastSwingsStayWide) {
    Random random(7);
    // Both paths draw from the same generator in turn, so their directions may differ and just
    // their lengths are compared.
    const auto fading = MakeShakePath({1.0f, Vector3::one(), 10, 90.0f, true}, random);
    const auto steady = MakeShakePath({1.0f, Vector3::one(), 10, 90.0f, false}, random);
    ASSERT_EQ(fading.size(), 11u);
    ASSERT_EQ(steady.size(), 11u);
    EXPECT_EQ(fading.front(), Vector3::zero());
    EXPECT_EQ(fading.back(), Vector3::zero());
    // Of the 11 points, index 9 is the last before the closing one. With fading it has shrunk
    // below 0.25; without, it keeps its full length of 1.
    EXPECT_LT(fading[9].magnitude(), 0.25f);
    EXPECT_NEAR(steady[9].magnitude(), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
