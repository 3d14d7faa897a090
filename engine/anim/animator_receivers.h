#pragma once
// Interfaces a component on the animator's object implements to take part in its update.
// They keep the animator free of the types that implement them: a character controller
// becomes a RootMotionReceiver, a body model an AnimationEventReceiver.

#include <string>

#include "engine/core/math.h"

namespace engine {

// Takes the root motion of each animator update instead of the transform. The first
// enabled receiver on the object gets it; with none, the animator moves the transform.
class RootMotionReceiver {
public:
    virtual ~RootMotionReceiver() = default;
    // World-space movement, and a turn to apply on top of the current rotation.
    virtual void ApplyRootMotion(const Vector3& deltaPosition, const Quaternion& deltaRotation) = 0;
};

// Hears the clip events of the animator on its object, after Animator::onAnimationEvent.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& name) = 0;
};

}  // namespace engine
