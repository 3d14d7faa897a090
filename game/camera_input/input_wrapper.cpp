/*
 * Wires an input source's seven callbacks to the hub's operations and, in each update, executes
 * the installed source if there is one.
 */
#include "game/camera_input/input_wrapper.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

void InputWrapper::Update() {
    if (EnableExecuteSystem && InputSystem) InputSystem->Execute();
}

void InputWrapper::Bind(InputSys& source) {
    source.DeltaPosition = engine::Bind(this, &InputWrapper::ChangeDeltaPosition);
    // Goes through ELockTarget, which looks at the hub's LockTarget when it is called, so an
    // action assigned or replaced after binding is the one that runs.
    source.LockTarget = engine::Bind(this, &InputWrapper::ELockTarget);
    source.SendDodgeEvent = engine::Bind(this, &InputWrapper::SendDodgeEvent);
    source.SendAttackEvent = engine::Bind(this, &InputWrapper::SendAttackEvent);
    source.BlockShield = engine::Bind(this, &InputWrapper::EBlockShieldChanged);
    source.WantSwapWeapon = engine::Bind(this, &InputWrapper::EWantSwapWeapon);
    source.Sprint = engine::Bind(this, &InputWrapper::ESprint);
}

ENGINE_COMPONENT(InputWrapper);

}  // namespace tharnvale
