#pragma once
// The lock-on mark: while a target is locked it sits over the target's screen point, seen
// through the game camera and placed back into the interface by the UI camera, keeping its
// own depth. Each activation starts it at twice its size and shrinks it toward its size over
// half a second, one step per physics step.
//
// The target is held, not owned: once it is gone the mark reads as unlocked and hides.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace tharnvale {

class LockTargetMark final : public engine::Component {
public:
    engine::Ref<engine::SceneObject> activeMarker;
    engine::Ref<engine::SceneObject> markerTransform;
    bool animation = false;
    float animSpeed = 5.0f;
    float animTime = 0.5f;
    float currentAnimTime = 0.0f;
    engine::Vector3 finalSize{1.0f, 1.0f, 1.0f};
    engine::Vector3 startSize{2.0f, 2.0f, 2.0f};

    // Null: no lock.
    void Activate(engine::SceneObject* target);
    // One physics step: follows the target and runs the shrinking.
    void Execute();

    bool targetLocked() const { return targetLocked_ && target_.get() != nullptr; }
    engine::SceneObject* target() const { return target_.get(); }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Transform& Marker();
    void Place();
    void AnimationStep();

    engine::Ref<engine::SceneObject> target_;
    bool targetLocked_ = false;
};

}  // namespace tharnvale
