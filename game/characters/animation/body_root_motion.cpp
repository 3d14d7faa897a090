#include "game/characters/animation/body_root_motion.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/physics/character_controller.h"

namespace tharnvale {

using engine::CharacterController;

void BodyRootMotion::ApplyRootMotion(const engine::Vector3& deltaPosition,
                                     const engine::Quaternion& deltaRotation) {
    // Looked up on every call: the body may be moved under another root between turns.
    CharacterController* controller = GetComponentInParent<CharacterController>();
    engine::Transform& root = controller ? controller->transform() : transform();
    // A move of nothing would still tell the controller it left the ground.
    if (deltaPosition != engine::Vector3::zero()) {
        if (controller)
            controller->Move(deltaPosition);
        else
            root.SetPosition(root.position() + deltaPosition);
    }
    root.SetRotation(deltaRotation * root.rotation());
}

void RouteRootMotionToCharacter(engine::Animator& animator) {
    engine::SceneObject& body = animator.gameObject();
    if (body.GetComponent<BodyRootMotion>()) return;
    for (const auto& c : body.components())
        if (dynamic_cast<engine::RootMotionReceiver*>(c.get())) return;
    if (!body.GetComponentInParent<CharacterController>()) return;
    body.AddComponent<BodyRootMotion>();
}

}  // namespace tharnvale
