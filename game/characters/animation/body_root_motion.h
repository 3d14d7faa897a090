#pragma once
// The root motion of an animator that sits on a child of its character ("Body" under the
// root that carries the character controller) reaches the character itself: the root turns
// and the controller moves, and the child stays square on its root. Without it the animator
// would turn only its own object, and a turn-around would leave the character facing the
// way it came while the movement waits for it to face the other.
//
// RouteRootMotionToCharacter adds the relay once, only where it is needed: an animator with
// a receiver of its own (a controller on the same object) keeps it, and one without any
// controller above it keeps moving its own transform.

#include "engine/anim/animator_receivers.h"
#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace tharnvale {

class BodyRootMotion : public engine::Component, public engine::RootMotionReceiver {
public:
    void ApplyRootMotion(const engine::Vector3& deltaPosition,
                         const engine::Quaternion& deltaRotation) override;
};

void RouteRootMotionToCharacter(engine::Animator& animator);

}  // namespace tharnvale
