/*
 * Init only sets the flag that inited() returns; repeating it is harmless.
 */
#include "game/data/entity_objects_system.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

void EntityObjectsSystem::Init() {
    inited_ = true;
}

ENGINE_COMPONENT(EntityObjectsSystem);

}  // namespace tharnvale
