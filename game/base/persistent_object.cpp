/*
 * Sets the persistent flag in Awake, on the whole object rather than on this component.
 */
#include "game/base/persistent_object.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"

namespace tharnvale {

void PersistentObject::Awake() {
    gameObject().SetPersistent(true);
}

ENGINE_COMPONENT(PersistentObject);

}  // namespace tharnvale
