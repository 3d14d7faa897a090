/*
 * Turns polled keys, buttons and axes into calls on the callbacks of InputSys. The keyboard source
 * reports movement while there is some and its end once, remembering in diffSpam whether it was
 * moving; the joystick source reports its axes on every run and times one button to tell a tap
 * from a hold. PointerOnWidget decides whether a mouse click belongs to the UI or to the world.
 */
#include "game/camera_input/input_sources.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui_events.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/controls/touch_zone_rotation.h"

namespace tharnvale {

namespace {
// These numbers equal the pad button constants of DesktopInputSystem, which runs this source only
// when it sees the pad in use. Change them together, or a press may go unread.
constexpr int kDodgeButton = 1;
constexpr int kAttackButton = 5;
constexpr int kLockButton = 9;
}  // namespace

bool KeyboardInputSystem::PointerOnWidget() {
    const engine::Input& input = engine::Input::Current();
    if (!input.isPointerOverUI()) return false;
    const engine::UIEvents* events = engine::Engine::Current().FindSystem<engine::UIEvents>();
    if (!events) return true;
    const auto isZone = [](const engine::SceneObject* o) {
        return o && o->GetComponent<TouchZoneRotation>() != nullptr;
    };
    const engine::UIPointer* mouse = events->FindHeldPointer(engine::UIPointer::kMouse);
    // A widget pressed by the mouse keeps it until release, even if the cursor has slid off, so
    // this comes before the look at what lies underneath.
    if (mouse && mouse->pressed && !isZone(mouse->pressed.get())) return true;
    const engine::SceneObject* under = events->Raycast(input.mousePosition());
    if (under) return !isZone(under);
    // Over UI for a reason the mouse is not: a finger on a widget.
    return !mouse && input.touchCount() > 0;
}

void KeyboardInputSystem::Execute() {
    const engine::Input& input = engine::Input::Current();
    const float vertical = input.GetAxis(engine::InputAxes::Vertical);
    const float horizontal = input.GetAxis(engine::InputAxes::Horizontal);
    if (vertical != 0.0f || horizontal != 0.0f) {
        diffSpam = 1.0f;
        const float scale = walking ? 0.5f : 1.0f;
        DeltaPosition(vertical * scale, horizontal * scale);
    } else if (diffSpam == 1.0f) {
        // Cleared before the stop is sent, so later idle frames send nothing and do not override
        // another source's movement.
        diffSpam = 0.0f;
        DeltaPosition(0.0f, 0.0f);
        Sprint(false);
    }
    // Read after the movement was sent, so the new pace applies from the next frame.
    if (input.GetKeyDown("CapsLock")) walking = !walking;
    if (input.GetKeyDown("Tab")) WantSwapWeapon();
    if (input.GetMouseButtonDown(0) && !PointerOnWidget()) SendAttackEvent();
    if (input.GetMouseButtonUp(1) && !PointerOnWidget()) BlockShield();
    if (input.GetKeyDown("Q") || input.GetMouseButtonDown(2)) LockTarget();
    if (input.GetKeyDown("Space")) SendDodgeEvent();
    // Shift counts at the moment it goes down: pressed while standing and kept down, it starts no
    // sprint when movement begins. Its release needs no handling then, as stopping has already
    // ended the sprint.
    if (diffSpam != 0.0f) {
        if (input.GetKeyDown("LeftShift")) Sprint(true);
        if (input.GetKeyUp("LeftShift")) Sprint(false);
    }
}

void JoystickInputSystem::Execute() {
    const engine::Input& input = engine::Input::Current();
    DeltaPosition(input.GetAxis(engine::InputAxes::VerticalJoyStick),
                  input.GetAxis(engine::InputAxes::HorizontalJoyStick));
    Singleton<CameraProccesor>::Current().SetDeltaForRotation(
        input.GetAxis(engine::InputAxes::JoyStickDeltaX) * XCameraRotationSpeed,
        input.GetAxis(engine::InputAxes::JoyStickDeltaY) * YCameraRotationSpeed);
    if (input.GetGamepadButtonDown(kLockButton)) LockTarget();
    if (input.GetGamepadButtonDown(kDodgeButton)) {
        // The countdown starts at 0.3 and loses each held frame's time. With frames of 0.125 s it
        // goes 0.175, 0.05, -0.075, so the third held frame starts the sprint; a release before
        // that finds it above zero and dodges.
        tickabuse = kTapTime;
        pressDodge = true;
    }
    if (input.GetGamepadButton(kDodgeButton)) {
        if (tickabuse > 0.0f) tickabuse -= engine::Time::deltaTime();
        if (tickabuse < 0.0f && pressDodge) Sprint(true);
    }
    if (input.GetGamepadButtonUp(kDodgeButton)) {
        // Sent on each release, also after a short tap that never began a sprint, so a sprint
        // cannot outlast the button.
        Sprint(false);
        if (tickabuse > 0.0f) SendDodgeEvent();
        pressDodge = false;
    }
    if (input.GetGamepadButtonDown(kAttackButton)) SendAttackEvent();
}

}  // namespace tharnvale
