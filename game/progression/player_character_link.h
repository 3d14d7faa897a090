#pragma once
// What the player operations ask of the live character and the camera, which are built above
// them: the entity manager (wear, weapons, spells, the player's body), that body (shield
// record, helmet, appearance string), the wear templates, and the camera's preview. The
// entity manager implements IPlayerCharacterLink and installs it when it starts (and removes
// it when it goes); until then a stand-in serves that logs each call and takes a wear's
// place from its item definition (player_character_stand_in.h).
//
// Every call is made on the main thread and names the character by its id.

#include <cstdint>
#include <optional>
#include <string>

#include "game/data/model/character_wrapper_data.h"
#include "game/data/model/item_container.h"

namespace tharnvale {

class IPlayerCharacterLink {
public:
    virtual ~IPlayerCharacterLink() = default;

    // The wear of item `metaId` at enchant level `state` on the body, in its place; the place
    // (0..5) it went to, or none when the id has no character or the item no wear object.
    // A worn item of place 5 also becomes the character's shield record.
    virtual std::optional<int> SetWear(const std::string& id, std::uint32_t metaId, int state) = 0;
    // The weapon in hand with its glow; nothing for an item without a definition.
    virtual void SetWeapon(const std::string& id, std::uint32_t metaId, int state) = 0;
    // The wear of place 0..5 back to the pool, the body's default wear in its place.
    virtual void UnEquipWear(const std::string& id, int slot) = 0;
    virtual void UnEquipWeapon(const std::string& id) = 0;
    // Renews the enchant glow of the wear in place 0..5.
    virtual void SetWearState(const std::string& id, int slot, int state) = 0;
    // The character casts the spell after its own checks.
    virtual void ExecuteSpell(const std::string& id, int spellId) = 0;

    // The registered character of that id goes; nothing for an unknown id.
    virtual void RemoveControlledEntity(const std::string& id) = 0;
    // The character registered under the id, or a new plain one (no controls), dressed in
    // `look` when there is one.
    virtual void CreateControlledEntities(const std::string& id,
                                          const std::optional<CharacterWrapperData>& look) = 0;

    // The character's body: its shield record, the worn helmet shown or hidden, and its
    // appearance string (none when the id has no character).
    virtual void SetShieldInfo(const std::string& id, const ItemContainer& shield) = 0;
    virtual void EnableHelmet(const std::string& id, bool enabled) = 0;
    virtual std::optional<std::string> SerializeCharacterWrapper(const std::string& id) = 0;

    // The place (0..5) of the wear template with that pool id; none for another template.
    virtual std::optional<int> WearSlotOfTemplate(int prefabId) = 0;

    // The camera previews the body of that character (its model transform) and frames it at
    // the distance: 0 the face, 1 the whole body.
    virtual void SetPreview(const std::string& id) = 0;
    virtual void SetDistance(float distance) = 0;
};

class PlayerCharacterLink {
public:
    // The installed link, else the logging stand-in.
    static IPlayerCharacterLink& Current();
    // Main thread. Null goes back to the stand-in.
    static void Install(IPlayerCharacterLink* link) { installed_ = link; }
    static bool Installed() { return installed_ != nullptr; }

private:
    inline static IPlayerCharacterLink* installed_ = nullptr;
};

}  // namespace tharnvale
