/*
 * Sets raw keyboard, mouse and gamepad state on the engine's input system and compares the hub
 * events that come out, with their order. A test adds one input source to the hub, changes device
 * state, then steps; the source reads the state during the step and raises hub events, which the
 * fixture's handlers append as strings to one shared list. That list is compared whole and cleared
 * between phases, so a change of state has to come before the step that should see it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_fixture.h"
#include "engine/input/input.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale::testing {
namespace {

// The hub with every event written down in order.
class Sources : public CameraFixture {
protected:
    Sources() : hub(Singleton<InputWrapper>::Current()) {
        hub.DeltaPosition +=
            [this](float f, float s) { events.push_back("move " + Short(f) + " " + Short(s)); };
        hub.Dodge += [this] { events.push_back("dodge"); };
        hub.SpamAttack += [this] { events.push_back("attack"); };
        hub.BlockShieldChanged += [this] { events.push_back("block"); };
        hub.WantSwapWeapon += [this] { events.push_back("swap"); };
        hub.Sprint += [this](bool on) { events.push_back(on ? "sprint" : "stop"); };
        // Assigned rather than added with +=, so this handler replaces whatever was bound before.
        hub.LockTarget = [this] { events.push_back("lock"); };
        hub.EnableExecuteSystem = true;
    }
    // std::to_string gives six decimals: 0.5 is "0.500000" and becomes "0.5", 1 is "1.000000",
    // then "1." and then "1".
    static std::string Short(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    engine::Input& input() { return engine.System<engine::Input>(); }

    InputWrapper& hub;
    std::vector<std::string> events;
};

TEST_F(Sources, TheKeyboardActsInItsOrderAndWalksAtHalfSpeed) {
    hub.Add<KeyboardInputSystem>();
    // Button 1 goes down a step early because the block comes on its release; this first step
    // records nothing.
    input().SetMouseButton(1, true);
    Steps(1);
    input().SetAxis(engine::InputAxes::Vertical, 1);
    for (const char* key : {"Space", "Q", "LeftShift", "Tab", "CapsLock"})
        input().SetKey(key, true);
    input().SetMouseButton(0, true);
    input().SetMouseButton(1, false);
    Steps(1);
    // The order is the source's own: Space was set first, yet dodge comes sixth.
    EXPECT_EQ(events, (std::vector<std::string>{"move 1 0", "swap", "attack", "block", "lock",
                                                "dodge", "sprint"}));
    events.clear();
    Steps(1);  // Caps Lock toggled walking after this frame's move
    input().SetKey("LeftShift", false);
    Steps(1);
    input().SetAxis(engine::InputAxes::Vertical, 0);
    Steps(1);
    // The second step at rest adds no second "move 0 0": the keyboard reports stopping once.
    Steps(1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"move 0.5 0", "move 0.5 0", "stop", "move 0 0", "stop"}));
    events.clear();
    input().SetKey("LeftShift", true);  // standing: Shift does nothing
    Steps(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(Sources, TheKeyboardLeavesPointerClicksOverTheUIAlone) {
    hub.Add<KeyboardInputSystem>();
    input().SetMouseButton(1, true);
    Steps(1);
    input().SetMouseButton(0, true);
    input().SetMouseButton(1, false);
    // The same button changes gave attack and block in the test above, so the empty list is this
    // flag's doing.
    input().SetPointerOverUI(true);
    Steps(1);  // nothing here resets the flag as the UI would
    EXPECT_TRUE(events.empty());
}

TEST_F(Sources, AGamepadTapDodgesAndAHoldSprints) {
    struct Case {
        int heldFrames;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {5, {"stop", "dodge"}},
        {14, {"stop", "dodge"}},
        {20, {"sprint", "sprint", "sprint", "sprint", "sprint", "stop"}},  // from the 16th frame
    };
    hub.Add<JoystickInputSystem>();
    // The gamepad reports a move every frame, which would bury the button events compared here.
    hub.DeltaPosition.Clear();
    for (const Case& c : cases) {
        events.clear();
        input().SetGamepadButton(1, true);
        Steps(c.heldFrames);
        input().SetGamepadButton(1, false);
        Steps(1);
        EXPECT_EQ(events, c.expected) << c.heldFrames << " frames";
    }
}

TEST_F(Sources, TheGamepadMovesEveryFrameTurnsTheCameraAndLocksAndAttacks) {
    Follow();
    hub.Add<JoystickInputSystem>();
    input().SetAxis(engine::InputAxes::VerticalJoyStick, 0.5f);
    input().SetAxis(engine::InputAxes::JoyStickDeltaX, 1.0f);
    input().SetGamepadButton(9, true);
    input().SetGamepadButton(5, true);
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"move 0.5 0", "lock", "attack"}));
    // Centring the stick first leaves a single frame's turn to be counted.
    input().SetAxis(engine::InputAxes::JoyStickDeltaX, 0.0f);
    Steps(1);  // the frame's turn reaches the camera at the next physics step: 4 x 0.25
    EXPECT_FLOAT_EQ(camera->cameraState()->yAngleToApplyRotation, 1.0f);
    EXPECT_EQ(events.back(), "move 0.5 0");
}

TEST_F(Sources, NothingRunsWhileTheSystemIsSwitchedOffAndAddReplacesTheSource) {
    hub.Add<KeyboardInputSystem>();
    hub.EnableExecuteSystem = false;
    input().SetKey("Space", true);
    Steps(1);
    EXPECT_TRUE(events.empty());
    JoystickInputSystem& pad = hub.Add<JoystickInputSystem>();
    EXPECT_EQ(hub.InputSystem.get(), &pad);
}

}  // namespace
}  // namespace tharnvale::testing
