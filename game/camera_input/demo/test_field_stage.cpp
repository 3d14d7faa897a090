/*
 * Puts the camera behind a body, connects the touch controls to the input hub and logs what comes
 * back. Start does the wiring in two directions: the stage subscribes its logging handlers to the
 * camera and the hub, and the stick and buttons get the hub's methods as their callbacks. After
 * that Update keeps the stick's centre current and FixedUpdate steps the controls. OnDestroy takes
 * back the subscriptions that point at the stage.
 */
#include "game/camera_input/demo/test_field_stage.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "game/camera_input/camera_proccesor.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale {

using engine::Log;

void TestFieldStage::Start() {
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    InputWrapper& input = Singleton<InputWrapper>::Current();
    camera.Enable();
    camera.FakeStarterState();
    if (engine::SceneObject* followed = body.get()) {
        engine::Transform& t = followed->transform();
        // The offset is along the world's axes, not the body's: a body at (5, 0, 5) puts the
        // camera at (5, 2.3, 1.6). It is placed before the follow target is set, so following
        // begins from this pose.
        camera.CameraTransform().SetPosition(t.position() + engine::Vector3(0.0f, 2.3f, -3.4f));
        camera.CameraTransform().SetEulerAngles(engine::Vector3(10.0f, 0.0f, 0.0f));
        camera.SetTargetForFollow(&t, true);
    } else {
        Log::Error("TestFieldStage: no body to follow");
    }
    input.EnableExecuteSystem = true;
    // These handlers are added beside whatever else listens, and each needs its matching removal
    // in OnDestroy.
    camera.OnLockTarget += engine::Bind(this, &TestFieldStage::OnLock);
    input.Dodge += engine::Bind(this, &TestFieldStage::OnDodge);
    input.SpamAttack += engine::Bind(this, &TestFieldStage::OnAttack);
    input.BlockShieldChanged += engine::Bind(this, &TestFieldStage::OnBlock);
    input.WantSwapWeapon += engine::Bind(this, &TestFieldStage::OnSwap);

    if (JoystickController* s = stick.get()) {
        // Assigned rather than added, unlike the subscriptions above: the stick's callback is
        // replaced, so one movement does not reach the hub twice.
        s->OnJoydeltaChanged = engine::Bind(&input, &InputWrapper::ChangeDeltaPosition);
        s->SprintChanged = engine::Bind(&input, &InputWrapper::ESprint);
    } else {
        Log::Error("TestFieldStage: the stick is missing");
    }
    struct Wiring {
        ActionButton* button;
        const char* name;
        engine::Action<> action;
    };
    // A missing button gives a null pointer here; the loop below then logs it by name and still
    // wires the others.
    const Wiring wiring[] = {
        {dodgeButton.get(), "dodge", engine::Bind(&input, &InputWrapper::SendDodgeEvent)},
        {lockButton.get(), "lock", engine::Bind(&input, &InputWrapper::ELockTarget)},
        {attackButton.get(), "attack", engine::Bind(&input, &InputWrapper::SendAttackEvent)},
        {blockButton.get(), "block", engine::Bind(&input, &InputWrapper::EBlockShieldChanged)},
    };
    for (const Wiring& w : wiring) {
        if (w.button)
            w.button->Pressed = w.action;
        else
            Log::Error(std::string("TestFieldStage: the ") + w.name + " button is missing");
    }
    Log::Info("field: ready");
}

// Undoes the five subscriptions from Start. The camera and the hub can outlive the stage, and a
// handler left behind would be called on a destroyed object.
void TestFieldStage::OnDestroy() {
    // Found, not made: the managers may be gone already when everything is torn down.
    engine::Engine& host = gameObject().engine();
    if (CameraProccesor* camera = host.FindFirst<CameraProccesor>(true))
        camera->OnLockTarget -= engine::Bind(this, &TestFieldStage::OnLock);
    if (InputWrapper* input = host.FindFirst<InputWrapper>(true)) {
        input->Dodge -= engine::Bind(this, &TestFieldStage::OnDodge);
        input->SpamAttack -= engine::Bind(this, &TestFieldStage::OnAttack);
        input->BlockShieldChanged -= engine::Bind(this, &TestFieldStage::OnBlock);
        input->WantSwapWeapon -= engine::Bind(this, &TestFieldStage::OnSwap);
    }
}

// The stick needs its centre in screen pixels, and that moves with the layout or the window's
// size, so it is worked out anew each frame. The widget's own centre is preferred, because the
// transform's position is the middle only if the pivot is there.
void TestFieldStage::Update() {
    JoystickController* s = stick.get();
    if (!s) return;
    const engine::UIRoot* root = s->gameObject().GetComponentInParent<engine::UIRoot>();
    if (!root) return;
    engine::Vector3 centre = s->transform().position();
    if (const auto* w = s->GetComponent<engine::UIWidget>()) centre = w->worldCenter();
    s->Init(root->WorldToScreen(centre));
}

void TestFieldStage::FixedUpdate() {
    // The controls do not animate by themselves; without these calls a press would still be heard
    // but its animation would stand still.
    if (JoystickController* s = stick.get()) s->Execute();
    for (ActionButton* b :
         {dodgeButton.get(), lockButton.get(), attackButton.get(), blockButton.get()})
        if (b) b->Execute();
}

// The walk up the parents ends at the topmost object, whose name is logged; a null target skips
// the walk and logs "none".
void TestFieldStage::OnLock(engine::SceneObject* target) {
    // A lock collider sits on a child of its character: name the character.
    const engine::Transform* top = target ? &target->transform() : nullptr;
    while (top && top->parent()) top = top->parent();
    Log::Info(std::string("field: lock ") + (top ? top->gameObject().name() : "none"));
}
void TestFieldStage::OnDodge() {
    Log::Info("field: dodge");
}
void TestFieldStage::OnAttack() {
    Log::Info("field: attack");
}
void TestFieldStage::OnBlock() {
    Log::Info("field: block");
}
// None of the stage's four buttons is bound to a weapon swap, so this is heard only when something
// else makes the hub raise it.
void TestFieldStage::OnSwap() {
    Log::Info("field: swap weapon");
}

void TestFieldStage::VisitFields(engine::FieldVisitor& v) {
    v("body", body);
    v("stick", stick);
    v("dodgeButton", dodgeButton);
    v("lockButton", lockButton);
    v("attackButton", attackButton);
    v("blockButton", blockButton);
}

ENGINE_COMPONENT(TestFieldStage);

}  // namespace tharnvale
