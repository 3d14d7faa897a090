#pragma once
// The values a new stored character is made from, and the stored character they make.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/progression/account_data.h"

namespace tharnvale {

struct CharacterCreation {
    std::string guid;
    std::string name;
    std::string wrapperData;             // the appearance string
    std::vector<std::string> equiped;    // item strings in slot order, "-1" for an empty slot
    std::vector<std::string> inventory;  // item strings
    std::vector<int> characteristics;
    int level = 1;
    std::vector<int> spells;  // learned spell ids
};

// The unique id of an item string: its fourth "_"-separated field. None when the string
// does not have exactly four fields or the fourth is empty.
std::optional<std::string_view> ItemStringUid(std::string_view itemString);

// A stored character with the values of a new slot, then the given ones. Other than
// thirteen equipment strings, more than eight characteristics, or an inventory string
// without a unique id is refused with the reason in *error. Only the first six learned
// spells find an attuned place; the learned list keeps them all.
std::optional<CharacterSlot> BuildCharacterSlot(const CharacterCreation& creation,
                                                std::string* error);

}  // namespace tharnvale
