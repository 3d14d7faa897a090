/*
 * Walks the body from two of the input hub's events: the handlers only store the movement and the
 * sprint flag, and each physics step turns what is stored into a direction, a facing and a speed.
 * Enabling subscribes both handlers and disabling removes the same two, so a disabled body no
 * longer hears the hub.
 */
#include "game/camera_input/demo/stick_body.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/character_controller.h"
#include "game/camera_input/camera_proccesor.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale {

void StickBody::OnEnable() {
    InputWrapper& input = Singleton<InputWrapper>::Current();
    input.DeltaPosition += engine::Bind(this, &StickBody::SetMovementDeltas);
    input.Sprint += engine::Bind(this, &StickBody::Sprint);
}

void StickBody::OnDisable() {
    // Found, not made: the hub may be gone already when everything is torn down.
    InputWrapper* input = gameObject().engine().FindFirst<InputWrapper>(true);
    if (!input) return;
    input->DeltaPosition -= engine::Bind(this, &StickBody::SetMovementDeltas);
    input->Sprint -= engine::Bind(this, &StickBody::Sprint);
}

void StickBody::SetMovementDeltas(float vertical, float horizontal) {
    const engine::Vector2 next(horizontal, vertical);
    // True when exactly one of the two is zero, so the log gets a line on starting or stopping and
    // none while only the direction changes.
    if ((next == engine::Vector2::zero()) != (movement_ == engine::Vector2::zero()))
        engine::Log::Info(next == engine::Vector2::zero() ? "stick body: standing"
                                                          : "stick body: moving");
    movement_ = next;
    // Stopping ends a sprint, as the character's movement drops the sprint wish.
    if (movement_ == engine::Vector2::zero()) Sprint(false);
}

void StickBody::Sprint(bool sprint) {
    if (sprint == sprinting_) return;
    sprinting_ = sprint;
    engine::Log::Info(sprint ? "stick body: sprinting" : "stick body: not sprinting");
}

void StickBody::FixedUpdate() {
    // The world's axes serve while the camera has no navigator.
    engine::Vector3 forward = engine::Vector3::forward(), right = engine::Vector3::right();
    if (engine::Transform* navigator = Singleton<CameraProccesor>::Current().NavigatorTransform()) {
        forward = navigator->forward();
        right = navigator->right();
    }
    engine::Vector3 way = forward * movement_.y + right * movement_.x;
    // Flattened so that a tilted navigator cannot drive the body up or down.
    way.y = 0.0f;
    const float pace = speed * (sprinting_ ? 1.5f : 1.0f);
    // A zero movement gives no direction to look along, so the body keeps its last facing.
    if (way.sqrMagnitude() > 1e-6f)
        transform().SetRotation(engine::Quaternion::LookRotation(way.normalized()));
    // The controller gets a speed per second; the fallback scales it by the step's time itself.
    // With the default speed a full sprint is 4 * 1.5 = 6 units per second.
    if (auto* controller = GetComponent<engine::CharacterController>())
        controller->SimpleMove(way * pace);
    else
        transform().SetPosition(transform().position() + way * pace * engine::Time::deltaTime());
}

void StickBody::VisitFields(engine::FieldVisitor& v) {
    v("speed", speed);
}

ENGINE_COMPONENT(StickBody);

}  // namespace tharnvale
