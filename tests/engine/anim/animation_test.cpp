// The one-clip player: its pose along the curves in frames, its end, stop and restart, and
// a malformed clip named.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

// Wraps the clip's fields in a scene of one object, Door, placed at (5, 1, 0). The x of 5 is there
// so that an axis without a curve has a value other than zero to keep.
Json Scene(const Json& fields) {
    return Json{{"objects",
                 {{{"name", "Door"},
                   {"position", {5, 1, 0}},
                   {"components", {{{"type", "Animation"}, {"fields", fields}}}}}}}};
}

// The parameter is the frame step in seconds.
class AnimationTest : public ::testing::TestWithParam<float> {};

TEST_P(AnimationTest, AClipMovesItsAxesAlongTheirCurvesStopsAtItsEndAndRestarts) {
    const float dt = GetParam();
    Engine engine;
    std::string error;
    ASSERT_TRUE(engine.scenes().BuildScene(
        Scene({{"position", {{"y", {{0, 1}, {2, 4}}}}}, {"rotation", {{"y", {{0, 0}, {2, 90}}}}}}),
        "door.json", &error))
        << error;
    SceneObject& door = *engine.Find("Door");
    Animation* clip = door.GetComponent<Animation>();
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 2.0f);
    clip->Play();
    // The small margin absorbs rounding in the summed steps: without it a sum just under 1 would
    // run one frame too many. One second into the two-second clip is halfway, so y goes from 1 to
    // 2.5 on its way to 4, and the turn is 45 of 90 degrees.
    for (float t = 0; t < 1.0f - 1e-4f; t += dt) engine.Frame(dt);
    EXPECT_NEAR(door.transform().localPosition().y, 2.5f, 1e-3f);
    EXPECT_NEAR(door.transform().localPosition().x, 5.0f, 1e-5f);  // no curve: kept
    EXPECT_NEAR(door.transform().localEulerAngles().y, 45.0f, 1e-2f);
    // This brings the total to about 2.5 s, past the end, so y must rest on the last key.
    for (float t = 0; t < 1.5f; t += dt) engine.Frame(dt);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_NEAR(door.transform().localPosition().y, 4.0f, 1e-4f);
    // Playing again poses the object at the first key at once, before a frame has run.
    clip->Play();
    EXPECT_NEAR(door.transform().localPosition().y, 1.0f, 1e-4f);
    // One frame moves y off the first key, so the check after Stop compares a pose partway along
    // the curve.
    engine.Frame(dt);
    clip->Stop();
    const float stopped = door.transform().localPosition().y;
    engine.Frame(dt);
    EXPECT_FLOAT_EQ(door.transform().localPosition().y, stopped);
}

INSTANTIATE_TEST_SUITE_P(Rates, AnimationTest, ::testing::Values(1.0f / 60.0f, 1.0f / 30.0f));

TEST(AnimationScene, AMalformedClipFailsTheLoadNamingTheAxis) {
    Engine engine;
    std::string error;
    // An unknown axis refuses the whole scene, and the message must lead to the object as well as
    // the axis.
    EXPECT_FALSE(
        engine.scenes().BuildScene(Scene({{"position", {{"w", {{0, 1}}}}}}), "door.json", &error));
    EXPECT_THAT(error, HasSubstr("'Door'"));
    EXPECT_THAT(error, HasSubstr("no axis 'w'"));
}

}  // namespace
}  // namespace engine::testing
