// The lobby's character list and selection, character creation and the helmet.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/base/application.h"
#include "game/data/storages/game_data.h"
#include "game/data/strings/item_string.h"
#include "game/progression/operator_internal.h"
#include "game/progression/operator_records.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {

using engine::Log;
using namespace operator_detail;

namespace {

// Keeps the lobby's listed characters in tempCharsInfo and turns one of them, or a chosen class,
// into the current character shown on the preview body. SetCharacters fills the list; the name
// lookups and SelectCharacterByIndex read it by position. For a new character, ApplyClassIndex
// stores the index in lastSelectedClass and fills the inventory, and CreateCharacter reads both,
// so it comes after. Items are put on with inGame false, so dressing the preview neither saves
// equipment nor counts bonuses.
constexpr float kPreviewDistance = 2.5f;

// Null, with an error line, when no balance is loaded or the index is outside the list: with 4
// classes, 0 to 3 are accepted. The pointer refers into the balance's own list, so it must not
// outlive that balance.
const ClassInfo* SelectedClass(int index) {
    const auto& balance = GameData::Current().CharacterBalance;
    if (!balance || index < 0 || static_cast<size_t>(index) >= balance->ClassInfo.size()) {
        Log::Error("No character class " + engine::NumberText::FormatInt(index));
        return nullptr;
    }
    return &balance->ClassInfo[static_cast<size_t>(index)];
}

// A new instance of the item with an id the character does not hold yet.
ItemContainer NewItem(std::uint32_t metaId) {
    // FreshUID compares against items already held, so each new item has to be placed before the
    // next one is drawn; the loops here do that through SetItem.
    ItemContainer item = ItemContainer::WithUID(PlayerEntityOperator::FreshUID());
    item.MetaItem = PlayerEntityOperator::Items().GetMetaItem(metaId);
    item.SetUnresolvedId(metaId);
    return item;
}

}  // namespace

void PlayerEntityOperator::SetCharacters(const Texts& wrapperData, const Texts& names,
                                         const Texts& guids, const std::vector<Texts>& equiped,
                                         const std::vector<Texts>& slots) {
    // The old list is replaced, not extended, so an index obtained before this call may now mean
    // another character.
    tempCharsInfo.clear();
    // The sequences go in step; the shortest ends the list.
    const size_t n =
        std::min({wrapperData.size(), names.size(), guids.size(), equiped.size(), slots.size()});
    // With 3 names but 2 GUIDs, n is 2 and the third name is dropped.
    for (size_t i = 0; i < n; ++i) {
        CharInfo c;
        c.Name = names[i];
        c.GUID = guids[i];
        c.CharacterWrapperData = ReadAppearance(c.GUID, wrapperData[i]);
        PlaceEquipment(c.GUID, c, equiped[i], slots[i]);
        tempCharsInfo.push_back(std::move(c));
    }
}

std::string PlayerEntityOperator::GetNameOfCharacter(int index) {
    // Index -1 stands for the current character; any other index outside the list gives an empty
    // text without a log line.
    if (index == -1) return Current().Name;
    if (index < 0 || static_cast<size_t>(index) >= tempCharsInfo.size()) return {};
    return tempCharsInfo[static_cast<size_t>(index)].Name;
}

PlayerEntityOperator::Texts PlayerEntityOperator::GetNameOfCharacters() {
    Texts names;
    for (const CharInfo& c : tempCharsInfo) names.push_back(c.Name);
    return names;
}

void PlayerEntityOperator::GetNameGUIDOfCharacters(Texts& names, Texts& guids) {
    names.clear();
    guids.clear();
    for (const CharInfo& c : tempCharsInfo) {
        names.push_back(c.Name);
        guids.push_back(c.GUID);
    }
}

// The first entry with this GUID wins; an unknown GUID changes nothing and logs nothing.
void PlayerEntityOperator::SelectCharacterByGuid(const std::string& guid) {
    for (size_t i = 0; i < tempCharsInfo.size(); ++i)
        if (tempCharsInfo[i].GUID == guid) return SelectCharacterByIndex(static_cast<int>(i));
}

void PlayerEntityOperator::SelectCharacterByIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= tempCharsInfo.size()) {
        Log::Warning("No listed character at " + engine::NumberText::FormatInt(index) +
                     "; nothing selected");
        return;
    }
    Body().RemoveControlledEntity(Id());
    // This is a copy: later changes to the current character do not reach the list entry.
    Current() = tempCharsInfo[static_cast<size_t>(index)];
    Body().CreateControlledEntities(Id(), Current().CharacterWrapperData);
    Body().SetPreview(Id());
    Body().SetDistance(kPreviewDistance);
    // The loop stops before the weapon slots because SetItem puts any weapon into the first weapon
    // slot, which would overwrite the one stored there.
    for (int s = 0; s <= EquipSlot::LastJewellery; ++s) SetItem(Slot(s), false);
    // The lobby shows the first weapon slot, whatever the stored hand.
    SetWeaponFromCWSlot(EquipSlot::FirstWeapon, false);
    ShowHelmet();
}

void PlayerEntityOperator::Clear() {
    tempCharsInfo.clear();
}

void PlayerEntityOperator::ResetCharInfo() {
    Current() = CharInfo();
}

// Empties all thirteen places for the preview only. The items do not go to the inventory, nothing
// is saved and the calculator is not touched; UnequipItem does that work in game.
void PlayerEntityOperator::UnEquipEquipedLocalPreview() {
    for (int s = 0; s <= EquipSlot::LastJewellery; ++s) {
        if (!Slot(s)) continue;
        if (s < EquipSlot::WearCount) Body().UnEquipWear(Id(), s);
        Slot(s).reset();
    }
    Body().UnEquipWeapon(Id());
    for (int s = EquipSlot::FirstWeapon; s <= EquipSlot::LastWeapon; ++s) Slot(s).reset();
}

void PlayerEntityOperator::ApplyClassIndex(int newclass) {
    // Checked before anything is taken off, so a bad index leaves the preview and the last chosen
    // class as they were.
    const ClassInfo* info = SelectedClass(newclass);
    if (!info) return;
    UnEquipEquipedLocalPreview();
    lastSelectedClass = newclass;
    for (std::uint32_t id : info->previewMetaIds) SetItem(NewItem(id), false);
    // Cleared first, so trying several classes in turn does not pile up their starting items.
    Current().Inventory.clear();
    const size_t n = std::min(info->InvMetaItemsIds.size(), info->C_InvMetaItemsIds.size());
    for (size_t i = 0; i < n; ++i)
        AddItemInInventory(info->InvMetaItemsIds[i], 0, info->C_InvMetaItemsIds[i], false);
}

void PlayerEntityOperator::CreateCharacter(const std::string& name) {
    CreateCharacter(name, nullptr);
}

void PlayerEntityOperator::CreateCharacter(const std::string& name,
                                           engine::Action<const std::string&> refused) {
    auto refuse = [&refused](const std::string& why) {
        if (refused) refused(why);
    };
    const ClassInfo* info = SelectedClass(lastSelectedClass);
    if (!info) return refuse("no class is chosen");
    // The class preview may show other items than the character starts with: previewMetaIds is
    // replaced by MetaItemIds here, before the appearance and the equipment are serialized.
    UnEquipEquipedLocalPreview();
    for (std::uint32_t id : info->MetaItemIds) SetItem(NewItem(id), false);
    const std::optional<std::string> look = Body().SerializeCharacterWrapper(Id());
    if (!look) {
        Log::Error("Character '" + name + "' not created: the preview body has no appearance");
        return refuse("the preview has no appearance");
    }
    // The refusal action is moved away here, so the local refuse helper, which holds a reference
    // to it, must not be called after this point.
    PlayerSaveHandler::CreateCharacter(
        name, *look, SerializeFullEquiped(), SerializeInventory(),
        info->CharCharacteristics.GetAllParameters(), info->CharCharacteristics.Level,
        info->LearnedSpells, [] { Created(); }, std::move(refused));
}

PlayerEntityOperator::Texts PlayerEntityOperator::SerializeFullEquiped() {
    return SerializeEquipment(Current().Equiped);
}

PlayerEntityOperator::Texts PlayerEntityOperator::SerializeInventory() {
    return tharnvale::SerializeInventory(Current().Inventory);
}

void PlayerEntityOperator::Created() {
    ShowHelmet();
    IApplication::Current().AddNextState(GameStates::LobbyState, false);
}

void PlayerEntityOperator::ShowHelmet() {
    Body().EnableHelmet(Id(), true);
}

void PlayerEntityOperator::HideHelmet() {
    Body().EnableHelmet(Id(), false);
}

std::optional<CharacterWrapperData> PlayerEntityOperator::GetCurrentCharacterWrapper() {
    return Current().CharacterWrapperData;
}

}  // namespace tharnvale
