/*
 * Places the lock-on mark and plays its shrinking. Activate stores the target and resets scale and
 * timer; Execute then has to run once per physics step, since it both follows the target and
 * advances the animation by the fixed step. Both position the mark through Place, and Marker
 * chooses the object they move, falling back to the component's own transform.
 */
#include "game/ui/hud/lock_target_mark.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_root.h"
#include "game/camera_input/camera_processor.h"

namespace tharnvale {

engine::Transform& LockTargetMark::Marker() {
    engine::SceneObject* marker = markerTransform.get();
    return marker ? marker->transform() : transform();
}

void LockTargetMark::Activate(engine::SceneObject* target) {
    targetLocked_ = target != nullptr;
    target_ = target;
    // Placed before it is shown, so a new lock does not first appear at the previous target's
    // spot.
    Place();
    Marker().SetLocalScale(startSize);
    if (engine::SceneObject* marker = activeMarker.get()) marker->SetActive(targetLocked_);
    animation = true;
    currentAnimTime = animTime;
}

void LockTargetMark::Execute() {
    // A target that went away ends the lock as far as the mark is concerned.
    if (targetLocked_ && !target_.get()) {
        targetLocked_ = false;
        if (engine::SceneObject* marker = activeMarker.get()) marker->SetActive(false);
    }
    Place();
    if (animation) AnimationStep();
}

void LockTargetMark::Place() {
    if (!targetLocked()) return;
    const engine::Camera* camera = CameraProccesor::Camera();
    const engine::UIRoot* root = gameObject().GetComponentInParent<engine::UIRoot>();
    if (!camera || !root) return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(target_->transform().position());
    engine::Transform& marker = Marker();
    engine::Vector3 at = root->ScreenToWorld({screen.x, screen.y});
    at.z = marker.position().z;
    marker.SetPosition(at);
}

void LockTargetMark::AnimationStep() {
    const float step = engine::Time::fixedDeltaTime();
    currentAnimTime -= step;
    engine::Transform& marker = Marker();
    // The lerp starts from the current scale, so each step closes a share of the remaining gap:
    // with a step of 0.02 s and animSpeed 5 the share is 0.1, and the scale runs 2, 1.9, 1.81.
    marker.SetLocalScale(engine::Vector3::Lerp(marker.localScale(), finalSize, step * animSpeed));
    animation = currentAnimTime > 0.0f;
}

void LockTargetMark::VisitFields(engine::FieldVisitor& v) {
    v("activeMarker", activeMarker);
    v("markerTransform", markerTransform);
    v("animSpeed", animSpeed);
    v("animTime", animTime);
    v("finalSize", finalSize);
    v("startSize", startSize);
}

ENGINE_COMPONENT(LockTargetMark);

}  // namespace tharnvale
