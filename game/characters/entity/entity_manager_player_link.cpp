/*
 * Carries the player operations over to the live characters. Most methods are a single forward to
 * the entity manager by character id, and the link keeps no state of its own. Answers come back as
 * plain values, such as a slot number or serialized text, with an empty optional when there is
 * nothing to report. The preview calls go to the camera processor instead, and the template lookup
 * reads only the item storage.
 */
#include "game/characters/entity/entity_manager_player_link.h"

#include "game/camera_input/camera_processor.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/model/meta_item.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

namespace {

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

}  // namespace

void EntityManagerPlayerLink::Install() {
    // A function-local static lives until the program ends, so the pointer handed over stays
    // valid; a repeated call installs the same object again.
    static EntityManagerPlayerLink link;
    PlayerCharacterLink::Install(&link);
}

std::optional<int> EntityManagerPlayerLink::SetWear(const std::string& id, std::uint32_t metaId,
                                                    int state) {
    const SkinWearObject* wear = Manager().SetWear(id, metaId, state);
    if (!wear) return std::nullopt;
    return wear->slotIndex;
}

void EntityManagerPlayerLink::SetWeapon(const std::string& id, std::uint32_t metaId, int state) {
    Manager().SetWeapon(id, metaId, state);
}

void EntityManagerPlayerLink::UnEquipWear(const std::string& id, int slot) {
    Manager().UnEquipWear(id, slot);
}

void EntityManagerPlayerLink::UnEquipWeapon(const std::string& id) {
    Manager().UnEquipWeapon(id);
}

void EntityManagerPlayerLink::SetWearState(const std::string& id, int slot, int state) {
    Manager().SetWearState(id, slot, state);
}

void EntityManagerPlayerLink::ExecuteSpell(const std::string& id, int spellId) {
    Manager().ExecuteSpell(id, spellId);
}

void EntityManagerPlayerLink::RemoveControlledEntity(const std::string& id) {
    Manager().RemoveControlledEntity(id);
}

void EntityManagerPlayerLink::CreateControlledEntities(
    const std::string& id, const std::optional<CharacterWrapperData>& look) {
    // Every registered character is a CharacterEntity, so an id already in use gives back its
    // present character, whatever its kind, and the look is applied to that one.
    CharacterEntity* character = Manager().CreateControlledEntities<CharacterEntity>(id);
    if (!character) return;
    // Registration files the character under the id without telling it the id, so it is written
    // here.
    character->InfoComponent.GUID = id;
    // The look is copied into data of its own, so later changes to the caller's look do not reach
    // the character. Without a look the wrapper data stays as it was.
    if (look) character->ReSetWrapperData(std::make_shared<CharacterWrapperData>(*look));
}

void EntityManagerPlayerLink::SetShieldInfo(const std::string& id, const ItemContainer& shield) {
    if (CharacterEntity* character = Manager().GetCharacterEntity(id))
        character->SetShieldInfo(shield);
}

void EntityManagerPlayerLink::EnableHelmet(const std::string& id, bool enabled) {
    if (SkinComponent* body = Manager().GetSkinComponent(id)) body->EnableHelmet(enabled);
}

std::optional<std::string> EntityManagerPlayerLink::SerializeCharacterWrapper(
    const std::string& id) {
    SkinComponent* body = Manager().GetSkinComponent(id);
    if (!body) return std::nullopt;
    return body->SerializeCharacterWrapper();
}

std::optional<int> EntityManagerPlayerLink::WearSlotOfTemplate(int prefabId) {
    // A wear template is the first template of its item definition.
    const GameData& data = GameData::Current();
    if (!data.MetaItemStorage) return std::nullopt;
    // The first match in storage order wins. Template 7 matches a wear item listing 7, 9 but not
    // one listing 9, 7; items of other kinds fail the cast and are passed over.
    for (const auto& item : data.MetaItemStorage->Items) {
        const auto* wear = dynamic_cast<const MetaWearObject*>(item.get());
        if (wear && !wear->PrefabIds.empty() && wear->PrefabIds.front() == prefabId)
            return static_cast<int>(wear->WearType);
    }
    return std::nullopt;
}

void EntityManagerPlayerLink::SetPreview(const std::string& id) {
    CharacterEntity* character = Manager().GetCharacterEntity(id);
    // An unknown id is not dropped here: the camera is given null in place of a body.
    Singleton<CameraProccesor>::Current().SetPreview(character ? character->BodyRoot() : nullptr);
}

void EntityManagerPlayerLink::SetDistance(float distance) {
    Singleton<CameraProccesor>::Current().SetDistance(distance);
}

}  // namespace tharnvale
