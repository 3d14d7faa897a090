/*
 * Feeds key, touch and gamepad changes into Input and checks what the following frames report.
 * Button and touch changes are queued and show up at the next Frame, so each check sits between
 * two frames.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace engine {
namespace {

TEST(Input, KeyEdgesLastOneFrame) {
    Engine engine;
    Input& in = engine.System<Input>();
    in.SetKey("W", true);
    EXPECT_FALSE(in.GetKeyDown("W"));  // not before the frame that sees it
    engine.Frame(0.02f);
    EXPECT_TRUE(in.GetKeyDown("W"));
    EXPECT_TRUE(in.GetKey("W"));
    engine.Frame(0.02f);
    EXPECT_FALSE(in.GetKeyDown("W"));
    // The release also waits for a frame, and then shows as GetKeyUp.
    in.SetKey("W", false);
    engine.Frame(0.02f);
    EXPECT_TRUE(in.GetKeyUp("W"));
    EXPECT_FALSE(in.GetKey("W"));
}

TEST(Input, TouchPhasesAndATapBetweenTwoFrames) {
    Engine engine;
    Input& in = engine.System<Input>();
    in.BeginTouch(3, {10, 10});
    in.EndTouch(3);  // began and ended before any frame saw it
    engine.Frame(0.02f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    // The end was held back for a frame of its own, so a quick tap is seen as Began and then Ended
    // rather than lost.
    engine.Frame(0.02f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    engine.Frame(0.02f);
    EXPECT_EQ(in.touchCount(), 0);

    in.BeginTouch(1, {0, 0});
    engine.Frame(0.02f);
    in.MoveTouch(1, {5, 0});
    in.MoveTouch(1, {8, 2});
    engine.Frame(0.02f);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    // Both moves fall in one frame and are added up: the change is from (0, 0) to (8, 2), not the
    // last step of (3, 2).
    EXPECT_EQ(in.touches()[0].deltaPosition, Vector2(8, 2));
    engine.Frame(0.02f);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
}

TEST(Input, GamepadButtonsByNameHaveEdgesAndStayApartFromKeys) {
    Engine engine;
    Input& in = engine.System<Input>();
    in.SetGamepadButton("A", true);
    engine.Frame(0.02f);
    EXPECT_TRUE(in.GetGamepadButtonDown("A"));
    EXPECT_TRUE(in.GetGamepadButton("A"));
    // Keys and buttons may share a name; pressing the button "A" leaves the key "A" up.
    EXPECT_FALSE(in.GetKey("A"));
    in.SetGamepadButton("A", false);
    engine.Frame(0.02f);
    EXPECT_TRUE(in.GetGamepadButtonUp("A"));
    EXPECT_FALSE(in.GetGamepadButton("A"));
    in.SetAxis(InputAxes::JoyStickDeltaX, 0.5f);
    // An axis can be read straight after it is set, with no frame between, and by name as well as
    // by constant.
    EXPECT_EQ(in.GetAxis("JoyStickDeltaX"), 0.5f);
}

TEST(Input, GamepadButtonsByNumberAreTheirOwnButtons) {
    Engine engine;
    Input& in = engine.System<Input>();
    in.SetGamepadButton(9, true);
    engine.Frame(0.02f);
    EXPECT_TRUE(in.GetGamepadButtonDown(9));
    EXPECT_TRUE(in.GetGamepadButton("9")) << "a number is the button of that name";
    EXPECT_FALSE(in.GetGamepadButton(1));
    EXPECT_FALSE(in.GetKey("9"));
    in.SetGamepadButton(9, false);
    engine.Frame(0.02f);
    EXPECT_TRUE(in.GetGamepadButtonUp(9));
}

}  // namespace
}  // namespace engine
