/*
 * Registers the singleton component and records that its start-up call ran.
 */
#include "game/data/character_static_info.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

void CharacterStaticInfo::Init() {
    inited_ = true;
}

ENGINE_COMPONENT(CharacterStaticInfo);

}  // namespace tharnvale
