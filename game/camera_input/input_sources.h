#pragma once
// Polled input sources the hub can host (InputWrapper::Add<T>()): each reads the engine's
// input once a frame and calls the hub through its callbacks, which Add binds.
//
// KeyboardInputSystem, each frame in this order: the movement axes (halved while walking;
// on letting go, one (0, 0) and a sprint stop), Caps Lock toggles walking, Tab swaps the
// weapon, the left button attacks and the right button's release toggles the block (both
// only off the widgets: the camera-drag zone, which covers half the screen for touches,
// counts as the world for the mouse), Q or the middle button locks, Space dodges, and Left
// Shift sprints or stops only while moving.
//
// JoystickInputSystem: the left stick every frame, the right stick turns the camera (x4 and
// x2), button 9 locks, button 5 attacks; button 1 dodges when let go within 0.3 s and
// sprints while held longer.

#include "engine/core/action.h"

namespace tharnvale {

class InputSys {
public:
    virtual ~InputSys() = default;
    virtual void Execute() = 0;

    engine::Action<float, float> DeltaPosition;
    engine::Action<> LockTarget;
    engine::Action<> SendDodgeEvent;
    engine::Action<> SendAttackEvent;
    engine::Action<> BlockShield;
    engine::Action<> WantSwapWeapon;
    engine::Action<bool> Sprint;
};

class KeyboardInputSystem final : public InputSys {
public:
    void Execute() override;

    float diffSpam = 0.0f;  // 1 while a movement key is held
    bool walking = false;

    // The mouse is over a widget that takes it (or a pointer holds one), the camera-drag
    // zone aside. Without the UI's events, what Input says.
    static bool PointerOnWidget();
};

class JoystickInputSystem final : public InputSys {
public:
    static constexpr float kTapTime = 0.3f;

    void Execute() override;
    void ReApplyingRotateSpeed(float x, float y) {
        XCameraRotationSpeed = x;
        YCameraRotationSpeed = y;
    }

    float XCameraRotationSpeed = 4.0f;
    float YCameraRotationSpeed = 2.0f;
    float tickabuse = 0.0f;
    bool pressDodge = false;
};

}  // namespace tharnvale
