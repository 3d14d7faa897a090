/*
 * Turns each request to the live character into a debug log line, and answers those that need a
 * result from the item definitions or from the last look it was given.
 * PlayerCharacterLink::Current() picks between the installed link and this one at every call, so
 * an install takes effect at the next request. The look is the only state kept:
 * CreateControlledEntities sets it and SerializeCharacterWrapper reads it back.
 */
#include "game/progression/player_character_stand_in.h"

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

namespace {

void Note(const std::string& call) {
    engine::Log::Debug("[stand-in] " + call);
}

std::string Int(long long v) {
    return engine::NumberText::FormatInt(v);
}

// Null stands for three cases alike: the item storage is not there yet, the id has no item, or the
// item is of another kind, which the dynamic cast turns into null.
std::shared_ptr<const MetaWearObject> WearDefinition(std::uint32_t metaId) {
    const GameData& data = GameData::Current();
    if (!data.MetaItemStorage) return nullptr;
    return std::dynamic_pointer_cast<const MetaWearObject>(
        data.MetaItemStorage->GetMetaItem(metaId));
}

}  // namespace

IPlayerCharacterLink& PlayerCharacterLink::Current() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid and its look survives while another link is installed.
    static PlayerCharacterStandIn standIn;
    return installed_ ? *installed_ : standIn;
}

std::optional<int> PlayerCharacterStandIn::SetWear(const std::string& id, std::uint32_t metaId,
                                                   int state) {
    Note("EntityManager.SetWear(" + id + ", " + Int(metaId) + ", " + Int(state) + ")");
    const auto wear = WearDefinition(metaId);
    if (!wear) return std::nullopt;
    // The number of the wear type is the place itself, with no range check: a type numbered 3
    // answers 3. Renumbering the types would therefore move wears to other places.
    return static_cast<int>(wear->WearType);
}

void PlayerCharacterStandIn::SetWeapon(const std::string& id, std::uint32_t metaId, int state) {
    Note("EntityManager.SetWeapon(" + id + ", " + Int(metaId) + ", " + Int(state) + ")");
}

void PlayerCharacterStandIn::UnEquipWear(const std::string& id, int slot) {
    Note("EntityManager.UnEquipWear(" + id + ", " + Int(slot) + ")");
}

void PlayerCharacterStandIn::UnEquipWeapon(const std::string& id) {
    Note("EntityManager.UnEquipWeapon(" + id + ")");
}

void PlayerCharacterStandIn::SetWearState(const std::string& id, int slot, int state) {
    Note("EntityManager.SetWearState(" + id + ", " + Int(slot) + ", " + Int(state) + ")");
}

void PlayerCharacterStandIn::ExecuteSpell(const std::string& id, int spellId) {
    Note("EntityManager.ExecuteSpell(" + id + ", " + Int(spellId) + ")");
}

void PlayerCharacterStandIn::RemoveControlledEntity(const std::string& id) {
    Note("EntityManager.RemoveControlledEntity(" + id + ")");
}

void PlayerCharacterStandIn::CreateControlledEntities(
    const std::string& id, const std::optional<CharacterWrapperData>& look) {
    Note("EntityManager.CreateControlledEntities(" + id + ")");
    // One look serves all ids: a call for a second character replaces the first one's look, and a
    // call without a look clears it.
    look_ = look;
}

void PlayerCharacterStandIn::SetShieldInfo(const std::string& id, const ItemContainer& shield) {
    Note("CharacterEntity.SetShieldInfo(" + id + ", " + shield.Serialize() + ")");
}

void PlayerCharacterStandIn::EnableHelmet(const std::string& id, bool enabled) {
    Note("SkinComponent.EnableHelmet(" + id + ", " + (enabled ? "true" : "false") + ")");
}

std::optional<std::string> PlayerCharacterStandIn::SerializeCharacterWrapper(
    const std::string& id) {
    Note("SkinComponent.SerializeCharacterWrapper(" + id + ")");
    // The id is only logged. Without a look the text is that of a default-built record.
    return (look_ ? *look_ : CharacterWrapperData{}).SerializeData();
}

std::optional<int> PlayerCharacterStandIn::WearSlotOfTemplate(int prefabId) {
    const GameData& data = GameData::Current();
    if (!data.MetaItemStorage) return std::nullopt;
    for (const auto& item : data.MetaItemStorage->Items) {
        const auto* wear = dynamic_cast<const MetaWearObject*>(item.get());
        // Only the first pool id of a wear is compared, and the first match in storage order wins.
        // The emptiness test must come first, because front() on an empty list is undefined.
        if (wear && !wear->PrefabIds.empty() && wear->PrefabIds.front() == prefabId)
            return static_cast<int>(wear->WearType);
    }
    return std::nullopt;
}

void PlayerCharacterStandIn::SetPreview(const std::string& id) {
    Note("CameraProccesor.SetPreview(" + id + ")");
}

void PlayerCharacterStandIn::SetDistance(float distance) {
    Note("CameraProccesor.SetDistance(" + engine::NumberText::FormatFloat(distance) + ")");
}

}  // namespace tharnvale
