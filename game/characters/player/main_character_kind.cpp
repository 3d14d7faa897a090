/*
 * Replaces one factory in a copy of the entity manager's character kinds, then stores the whole
 * set back; nothing changes until that last call.
 */
#include "game/characters/player/main_character_kind.h"

#include "game/characters/entity/entity_manager.h"
#include "game/characters/player/main_character_entity.h"

namespace tharnvale {

void InstallMainCharacterKind() {
    CharacterKinds kinds = EntityManager::Kinds();
    kinds.mainCharacter = [](EntityManager& manager, const std::string& id) -> CharacterEntity* {
        return manager.CreateControlledEntities<MainCharacterEntity>(id);
    };
    EntityManager::SetCharacterKinds(std::move(kinds));
}

}  // namespace tharnvale
