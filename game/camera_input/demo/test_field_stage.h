#pragma once
// The camera's test field (scene LoadingStart, loaded from the start scene): sets the
// camera up as the developer start does, makes `body` the followed object, and stands in
// for the HUD's control wiring: the stick's centre each frame, the controls' animation
// steps each physics step (before the characters and the camera), the stick and buttons
// bound to the input hub. It logs what the hub and the lock-on report, so a script can
// see each effect ("field: dodge", "field: lock DummyNear", "field: lock none").

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/camera_input/controls/joystick_controller.h"
#include "game/camera_input/controls/touch_element.h"

namespace tharnvale {

class TestFieldStage final : public engine::Component {
public:
    engine::Ref<engine::SceneObject> body;
    engine::Ref<JoystickController> stick;
    engine::Ref<ActionButton> dodgeButton;
    engine::Ref<ActionButton> lockButton;
    engine::Ref<ActionButton> attackButton;
    engine::Ref<ActionButton> blockButton;

    int ExecutionOrder() const override { return -1000; }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void OnLock(engine::SceneObject* target);
    void OnDodge();
    void OnAttack();
    void OnBlock();
    void OnSwap();
};

}  // namespace tharnvale
