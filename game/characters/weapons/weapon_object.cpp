#include "game/characters/weapons/weapon_object.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace tharnvale {

void WeaponObject::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("Inverse", Inverse);
    v("useSecond", useSecond);
    v("secondWeaponObject", secondWeaponObject);
}

ENGINE_COMPONENT(WeaponObject);

}  // namespace tharnvale
