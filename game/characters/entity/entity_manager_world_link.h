#pragma once
// The world entry's and the game states' way to the entity manager: each call goes to the
// entity manager of the current scene (found there or made on first use), so the link stays
// right across scene loads. Install() points WorldEntryLinks at it once at start-up.
//
// The player's character is made with the main-character kind (EntityManager::Kinds), given
// the look, placed, and becomes the streaming's tracking point; the preview character is a
// plain character. A stored death (DeadBy) goes to the player's character's own DeadBy.

#include "game/characters/world_entry/world_entry_ports.h"

namespace tharnvale {

class EntityManagerWorldLink final : public IWorldCharacters {
public:
    static void Install();

    void ClearCharacters() override;
    void SetNpcAssets(std::shared_ptr<const NPCB> layout,
                      std::shared_ptr<const NPCConstructor> constructor) override;
    engine::Transform* EnterMainCharacter(const std::string& guid, const CharacterWrapperData& look,
                                          const engine::Vector3& position,
                                          const engine::Vector3& euler) override;
    engine::Transform* BuildPreviewCharacter(const std::string& guid,
                                             const CharacterWrapperData& look,
                                             const engine::Vector3& position) override;
    void SetEntitiesTracking(int sceneBuild) override;
    engine::Transform* MainCharacterRoot() override;
    void ExecuteRessurection(bool immediate) override;
    void DeadBy(int deadStatus) override;
    void SetHealthPercent(float percent) override;
};

}  // namespace tharnvale
