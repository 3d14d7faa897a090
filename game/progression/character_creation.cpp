#include "game/progression/character_creation.h"

#include <algorithm>

#include "engine/core/text/number_text.h"

namespace tharnvale {
namespace {

using engine::NumberText;

// Every field as a newly made slot has it, before the creation's values go in.
CharacterSlot NewSlot() {
    CharacterSlot slot;
    slot.Characteristics.assign(kCharacteristicCount, 0);
    slot.chGold = "0";
    slot.CWSlot = "10";
    for (int n = 0; n < kEquipmentSlotCount; ++n) slot.slotsEq.push_back(NumberText::FormatInt(n));
    slot.Exp = "0";
    slot.Fp = "0";
    slot.LC = "1";
    slot.pg = "0";
    slot.Inventory = {KeyValSlot{kReservedSlot, kReservedSlot}};
    slot.ttc = "c";
    slot.dead = -1;
    slot.scene = 0;
    slot.pos = "-0_41?1_29?-11_62";
    slot.hp = 100;
    slot.kncp = "0";
    slot.bosses = "0";
    return slot;
}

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
    size_t start = 0;
    for (int field = 0; field < 3; ++field) {
        const size_t cut = itemString.find('_', start);
        if (cut == std::string_view::npos) return std::nullopt;
        start = cut + 1;
    }
    const std::string_view uid = itemString.substr(start);
    if (uid.empty() || uid.find('_') != std::string_view::npos) return std::nullopt;
    return uid;
}

std::optional<CharacterSlot> BuildCharacterSlot(const CharacterCreation& creation,
                                                std::string* error) {
    auto refuse = [error](std::string reason) -> std::optional<CharacterSlot> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (creation.equiped.size() != static_cast<size_t>(kEquipmentSlotCount))
        return refuse(NumberText::FormatInt(static_cast<long long>(creation.equiped.size())) +
                      " equipment strings, not 13");
    if (creation.characteristics.size() > static_cast<size_t>(kCharacteristicCount))
        return refuse(
            NumberText::FormatInt(static_cast<long long>(creation.characteristics.size())) +
            " characteristics, at most 8");

    CharacterSlot slot = NewSlot();
    slot.key = creation.guid;
    slot.CharacterName = creation.name;
    slot.CharacterWrapperData = creation.wrapperData;
    for (size_t n = 0; n < creation.equiped.size(); ++n)
        slot.Equiped.push_back(
            {NumberText::FormatInt(static_cast<long long>(n)), creation.equiped[n]});

    slot.Inventory.clear();
    for (const std::string& item : creation.inventory) {
        const std::optional<std::string_view> uid = ItemStringUid(item);
        if (!uid) return refuse("inventory item '" + item + "' has no unique id");
        slot.Inventory.push_back({std::string(*uid), item});
    }

    std::vector<int> attuned(
        creation.spells.begin(),
        creation.spells.begin() +
            static_cast<long>(std::min<size_t>(creation.spells.size(), kAttunedSpellCount)));
    attuned.resize(kAttunedSpellCount, -1);
    slot.atnsps = JoinIds(attuned);
    slot.gsps = JoinIds(creation.spells);

    std::copy(creation.characteristics.begin(), creation.characteristics.end(),
              slot.Characteristics.begin());
    slot.Level = NumberText::FormatInt(creation.level);
    return slot;
}

}  // namespace tharnvale
