/*
 * Looks the character up by id at each call, so no pointer is kept that could outlive the
 * character.
 */
#include "game/world/serving_character.h"

#include "game/characters/controllable/controllable_character.h"
#include "game/characters/entity/entity_manager.h"

namespace tharnvale {

ControllableCharacter* ServingCharacter::Get() const {
    if (id_.empty()) return nullptr;
    return dynamic_cast<ControllableCharacter*>(
        Singleton<EntityManager>::Current().GetCharacterEntity(id_));
}

}  // namespace tharnvale
