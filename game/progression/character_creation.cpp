/*
 * Turns the values of a character creation into the record that is stored for it.
 * BuildCharacterSlot starts from the defaults of NewSlot and overwrites the fields the creation
 * supplies, turning numbers and id lists into text. A refusal at any step returns no record, so a
 * half-filled one never gets out.
 */
#include "game/progression/character_creation.h"

#include <algorithm>

#include "engine/core/text/number_text.h"
#include "game/base/sh.h"
#include "game/data/index_vocabulary.h"
#include "game/data/model/char_info.h"
#include "game/data/strings/character_name.h"
#include "game/data/strings/text_split.h"

namespace tharnvale {
namespace {

using engine::NumberText;

// Every field as a newly made slot has it, before the creation's values go in.
CharacterSlot NewSlot() {
    CharacterSlot slot;
    // Given its full length here so that the copy in BuildCharacterSlot has room to write.
    slot.Characteristics.assign(Characteristic::Count, 0);
    slot.chGold = "0";
    slot.CWSlot = NumberText::FormatInt(EquipSlot::FirstWeapon);
    for (int n = 0; n < EquipSlot::Count; ++n) slot.slotsEq.push_back(NumberText::FormatInt(n));
    slot.Exp = "0";
    slot.Fp = "0";
    slot.LC = "1";
    slot.pg = "0";
    const std::string reserved(SH::NetRootPath::Reserved);
    slot.Inventory = {KeyValSlot{reserved, reserved}};
    slot.ttc = "c";
    slot.dead = -1;
    slot.scene = 0;
    slot.pos = std::string(kStartPositionText);
    slot.hp = 100;
    slot.kncp = "0";
    slot.bosses = "0";
    return slot;
}

// Ids 3, 7 and -1 give "3,7,-1"; an empty list gives empty text.
std::string JoinIds(const std::vector<int>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ",";
        out += NumberText::FormatInt(ids[i]);
    }
    return out;
}

}  // namespace

std::optional<std::string_view> ItemStringUid(std::string_view itemString) {
    const std::vector<std::string_view> fields = SplitText(itemString, '_');
    if (fields.size() != 4 || fields[3].empty()) return std::nullopt;
    // The view points into itemString, so the caller must copy it or keep that text alive. For
    // "7_1_0_x9" it is "x9"; "7_1_x9" has three fields and gives none.
    return fields[3];
}

std::optional<CharacterSlot> BuildCharacterSlot(const CharacterCreation& creation,
                                                std::string* error) {
    auto refuse = [error](std::string reason) -> std::optional<CharacterSlot> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // The count must be exact because an entry's position is its slot number, which UploadEquiped
    // later indexes by.
    if (creation.equiped.size() != static_cast<size_t>(EquipSlot::Count))
        return refuse(NumberText::FormatInt(static_cast<long long>(creation.equiped.size())) +
                      " equipment strings, not 13");
    if (creation.characteristics.size() > static_cast<size_t>(Characteristic::Count))
        return refuse(
            NumberText::FormatInt(static_cast<long long>(creation.characteristics.size())) +
            " characteristics, at most 8");

    const CharacterNameCheck name = CheckCharacterName(creation.name);
    if (!name.ok()) return refuse(name.error);

    CharacterSlot slot = NewSlot();
    slot.key = creation.guid;
    slot.CharacterName = name.name;
    slot.CharacterWrapperData = creation.wrapperData;
    for (size_t n = 0; n < creation.equiped.size(); ++n)
        slot.Equiped.push_back(
            {NumberText::FormatInt(static_cast<long long>(n)), creation.equiped[n]});

    // Drops the default reserved entry, so a creation without items leaves the inventory empty.
    slot.Inventory.clear();
    for (const std::string& item : creation.inventory) {
        const std::optional<std::string_view> uid = ItemStringUid(item);
        if (!uid) return refuse("inventory item '" + item + "' has no unique id");
        slot.Inventory.push_back({std::string(*uid), item});
    }

    std::vector<int> attuned(
        creation.spells.begin(),
        creation.spells.begin() +
            static_cast<long>(std::min<size_t>(creation.spells.size(), AttunedSpellCount)));
    // Fills the free places with -1: spells 4 and 9 give "4,9,-1,-1,-1,-1" as attuned and "4,9" as
    // learned.
    attuned.resize(AttunedSpellCount, -1);
    slot.atnsps = JoinIds(attuned);
    slot.gsps = JoinIds(creation.spells);

    // The size check above keeps this within the eight places; a shorter list leaves the rest at
    // 0.
    std::copy(creation.characteristics.begin(), creation.characteristics.end(),
              slot.Characteristics.begin());
    slot.Level = NumberText::FormatInt(creation.level);
    return slot;
}

}  // namespace tharnvale
