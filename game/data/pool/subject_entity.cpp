/*
 * Switches an object on and off through its scene object's active flag, the base behaviour that
 * overrides extend.
 */
#include "game/data/pool/subject_entity.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"

namespace tharnvale {

void SubjectEntity::Disable() {
    gameObject().SetActive(false);
}

void SubjectEntity::Enable() {
    gameObject().SetActive(true);
}

ENGINE_COMPONENT(SubjectEntity);

}  // namespace tharnvale
