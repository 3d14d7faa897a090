/*
 * Runs the statuses with the fixed step while alive, then always the base step.
 */
#include "game/characters/entity/main_character_stand_in.h"

#include "engine/core/time.h"

namespace tharnvale {

void MainCharacterStandIn::ExecutePhysic() {
    if (!dead) StatusComponent.Execute(engine::Time::fixedDeltaTime());
    CharacterEntity::ExecutePhysic();
}

}  // namespace tharnvale
