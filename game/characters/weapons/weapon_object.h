#pragma once
// A weapon the pool hands out and a body holds: in the right hand, or the left when
// `Inverse`, with a second object (the off-hand blade of a pair) in the left hand when
// `useSecond`. The body places it; the hit sweep of its attacks is added by the weapons code.

#include "engine/core/scene_object.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

class WeaponObject : public SubjectEntity {
public:
    bool Inverse = false;
    bool useSecond = false;
    engine::Ref<engine::SceneObject> secondWeaponObject;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
