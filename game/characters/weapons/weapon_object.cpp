#include "game/characters/weapons/weapon_object.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace tharnvale {

WeaponObject* WeaponObject::SecondWeapon() const {
    engine::SceneObject* second = secondWeaponObject.get();
    if (!useSecond || !second || second == &gameObject()) return nullptr;
    return second->GetComponent<WeaponObject>();
}

void WeaponObject::IUpdate(float) {
    ++steppedCount_;
}

void WeaponObject::SetEnchantValue(int state, const engine::Color& color) {
    enchantState_ = state;
    enchantColor_ = color;
}

void WeaponObject::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("Inverse", Inverse);
    v("useSecond", useSecond);
    v("secondWeaponObject", secondWeaponObject);
    v("WeaponType", WeaponType);
    v("CustomMark", CustomMark);
    v("SubjectNukeID", SubjectNukeID);
}

ENGINE_COMPONENT(WeaponObject);

}  // namespace tharnvale
