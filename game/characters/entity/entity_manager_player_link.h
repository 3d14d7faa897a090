#pragma once
// The player operations' way to the live characters: each call goes to the entity manager of
// the current scene, so the link stays right across scene loads. Install() points
// PlayerCharacterLink at it once at start-up.

#include "game/progression/player_character_link.h"

namespace tharnvale {

class EntityManagerPlayerLink final : public IPlayerCharacterLink {
public:
    static void Install();

    std::optional<int> SetWear(const std::string& id, std::uint32_t metaId, int state) override;
    void SetWeapon(const std::string& id, std::uint32_t metaId, int state) override;
    void UnEquipWear(const std::string& id, int slot) override;
    void UnEquipWeapon(const std::string& id) override;
    void SetWearState(const std::string& id, int slot, int state) override;
    void ExecuteSpell(const std::string& id, int spellId) override;
    void RemoveControlledEntity(const std::string& id) override;
    void CreateControlledEntities(const std::string& id,
                                  const std::optional<CharacterWrapperData>& look) override;
    void SetShieldInfo(const std::string& id, const ItemContainer& shield) override;
    void EnableHelmet(const std::string& id, bool enabled) override;
    std::optional<std::string> SerializeCharacterWrapper(const std::string& id) override;
    std::optional<int> WearSlotOfTemplate(int prefabId) override;
    void SetPreview(const std::string& id) override;
    void SetDistance(float distance) override;
};

}  // namespace tharnvale
