#pragma once
// The player's character until the game installs its own class for it (the main-character
// kind, EntityManager::SetCharacterKinds): a plain character whose timed statuses run at the
// start of each physics step while it lives, as they do on every character that acts by
// itself. Without it a status put on the player's character would never age nor expire, and
// the heads-up display's icons would never fill nor go back to their pool.

#include "game/characters/entity/character_entity.h"

namespace tharnvale {

class MainCharacterStandIn final : public CharacterEntity {
public:
    void ExecutePhysic() override;
};

}  // namespace tharnvale
