#pragma once
// An inverse-kinematics pass of a humanoid body. The body runs its passes, in order, in each
// animator inverse-kinematics callback while its IK switch is on; a pass whose `Using` is off
// in the template is left out when the body is made.

#include "engine/anim/animator.h"
#include "engine/core/object.h"

namespace tharnvale {

class IterationIK {
public:
    virtual ~IterationIK() = default;
    virtual void Init(engine::Animator& animator) { this->animator = &animator; }
    // The animator's layer whose pass this is.
    virtual void Execute(int layerIndex) { (void)layerIndex; }

    bool Using = false;

protected:
    engine::Ref<engine::Animator> animator;
};

}  // namespace tharnvale
