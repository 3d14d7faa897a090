#pragma once
// Lists of item strings: a character's equipment (always thirteen strings by slot, "-1" for an
// empty slot) and its inventory (one string per entry, in order).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/index_vocabulary.h"
#include "game/data/model/item_container.h"

namespace tharnvale {

class MetaItemStorage;

inline constexpr std::string_view kEmptySlotText = "-1";

using EquipmentSlots = std::array<std::optional<ItemContainer>, EquipSlot::Count>;

std::vector<std::string> SerializeEquipment(const EquipmentSlots& equipment);
std::vector<std::string> SerializeInventory(const std::vector<ItemContainer>& inventory);

// Instance i of the result is read from texts[i] ("-1" leaves it empty). Any malformed
// string refuses the whole list: nullopt and the reason.
std::optional<std::vector<std::optional<ItemContainer>>> DeserializeItemContainers(
    const std::vector<std::string>& texts, const MetaItemStorage& items,
    std::string* error = nullptr);

// The instance of texts[i] goes to the index that slotsSort[i] names. A slot key that is not
// an integer inside the list, or a list of keys of another length, refuses the whole list.
std::optional<std::vector<std::optional<ItemContainer>>> DeserializeItemContainers(
    const std::vector<std::string>& texts, const std::vector<std::string>& slotsSort,
    const MetaItemStorage& items, std::string* error = nullptr);

// Thirteen strings into the equipment slots; anything else is refused.
std::optional<EquipmentSlots> DeserializeEquipment(const std::vector<std::string>& texts,
                                                   const MetaItemStorage& items,
                                                   std::string* error = nullptr);

}  // namespace tharnvale
