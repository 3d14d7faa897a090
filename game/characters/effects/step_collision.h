#pragma once
// A foot's trigger: entering a tagged surface makes one footstep effect whose sound key is
// the surface's tag; nothing more until the foot leaves a surface. An "Untagged" surface
// makes no effect but still counts as stepped on.

#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace tharnvale {

class StepCollision : public engine::Component {
public:
    bool triggered = false;
    // Pool template of the footstep effect.
    int stepVieha = -1;

    // The trigger reports, also reachable by tests without a physics step.
    void Enter(engine::Collider& other);
    void Exit() { triggered = false; }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnTriggerEnter(engine::Collider& other) override { Enter(other); }
    void OnTriggerExit(engine::Collider&) override { Exit(); }
};

}  // namespace tharnvale
