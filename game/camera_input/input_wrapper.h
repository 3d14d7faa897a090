#pragma once
// The input hub: every control raises the hub's events and the player's character listens
// to them, so the character never knows which control moved it. The on-screen controls
// (controls/) call the hub's operations; one polled source (keyboard and mouse, or a
// gamepad, input_sources.h) may be installed with Add<T>() and runs once a frame while
// EnableExecuteSystem is on.
//
// LockTarget is one action, not a list: the world set-ups assign the camera's lock toggle
// to it, replacing whatever it held.

#include <memory>
#include <type_traits>

#include "engine/core/action.h"
#include "engine/core/event.h"
#include "game/base/singleton.h"
#include "game/camera_input/input_sources.h"

namespace tharnvale {

class InputWrapper final : public Singleton<InputWrapper> {
public:
    // Forward axis first, sideways second.
    engine::Event<float, float> DeltaPosition;
    engine::Event<> Dodge;
    engine::Event<> SpamAttack;
    engine::Event<> BlockShieldChanged;
    engine::Event<> WantSwapWeapon;
    engine::Event<bool> Sprint;
    engine::Action<> LockTarget;

    void ChangeDeltaPosition(float first, float second) { DeltaPosition.Raise(first, second); }
    void SendAttackEvent() { SpamAttack.Raise(); }
    void SendDodgeEvent() { Dodge.Raise(); }
    void EBlockShieldChanged() { BlockShieldChanged.Raise(); }
    void EWantSwapWeapon() { WantSwapWeapon.Raise(); }
    void ESprint(bool sprint) { Sprint.Raise(sprint); }
    void ELockTarget() {
        if (LockTarget) LockTarget();
    }

    // Installs a new source of type T in place of the one installed before, its callbacks
    // bound to the hub's operations.
    template <class T>
    T& Add() {
        static_assert(std::is_base_of_v<InputSys, T>);
        auto source = std::make_unique<T>();
        T& made = *source;
        Bind(made);
        InputSystem = std::move(source);
        return made;
    }

    // Nothing to reload: the bindings are fixed.
    void LoadConfig() {}

    std::unique_ptr<InputSys> InputSystem;
    // The installed source runs; the world states switch it on when play input starts.
    bool EnableExecuteSystem = false;
    // Set by the creation and lobby states; nothing reads it.
    bool EnableMouseTouch = false;
    void SetInputSystemEnabled(bool enabled) { EnableExecuteSystem = enabled; }
    bool inputSystemEnabled() const { return EnableExecuteSystem; }

protected:
    void Update() override;

private:
    void Bind(InputSys& source);
};

}  // namespace tharnvale
