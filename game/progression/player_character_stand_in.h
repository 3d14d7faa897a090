#pragma once
// The player operations' link to the live character until the entity manager installs its
// own: every call is logged ("[stand-in] EntityManager.SetWear(...)"), so a run without
// characters shows what the operations asked for. A wear's place is read from its item
// definition (the wear type), as there is no wear object to ask.

#include "game/progression/player_character_link.h"

namespace tharnvale {

class PlayerCharacterStandIn final : public IPlayerCharacterLink {
public:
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

private:
    std::optional<CharacterWrapperData> look_;
};

}  // namespace tharnvale
