/*
 * Turns items into texts of four fields joined by '_' and back, and builds the list forms on that
 * pair. Reading is layered: equipment checks its count and uses the plain list reader, both list
 * readers pass each entry to ReadEntry, and that hands anything but "-1" to
 * ItemContainer::Deserialize. The first failure travels back up with its reason, and the partly
 * filled list is dropped.
 */
#include "game/data/strings/item_string.h"

#include <algorithm>

#include "engine/core/text/number_text.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/data/strings/text_split.h"

namespace tharnvale {
namespace {

using engine::NumberText;

constexpr size_t kItemFieldCount = 4;
constexpr size_t kUidLength = 8;

// A null error means the caller wants no reason; the refusal is the same.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// "0a1b2c3d" passes and "0A1B2C3D" does not. A UID of this form holds no '_', so it cannot disturb
// the split into four fields.
bool IsUid(std::string_view text) {
    return text.size() == kUidLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Parsed as a wider integer because ids reach past the signed 32-bit range: "4294967295" is kept,
// "4294967296" and "-1" are refused.
std::optional<std::uint32_t> ParseItemId(std::string_view text) {
    const auto value = NumberText::ParseInt(text);
    if (!value || *value < 0 || *value > static_cast<long long>(UINT32_MAX)) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// One entry of a list: "-1" is an empty slot, anything else must be an item string.
bool ReadEntry(std::string_view text, const MetaItemStorage& items,
               std::optional<ItemContainer>& out, std::string* error) {
    // Tested before the item parse, where "-1" would fail for having one field instead of four.
    if (text == kEmptySlotText) {
        out.reset();
        return true;
    }
    out = ItemContainer::Deserialize(text, items, error);
    return out.has_value();
}

}  // namespace

// Id 12, state 3 and count 1 with UID 0a1b2c3d give "12_3_1_0a1b2c3d"; Deserialize reads the
// fields by position, so the order must match.
std::string ItemContainer::Serialize() const {
    return NumberText::FormatInt(MetaID()) + "_" + NumberText::FormatInt(State) + "_" +
           NumberText::FormatInt(Count) + "_" + UID;
}

std::optional<ItemContainer> ItemContainer::Deserialize(std::string_view text,
                                                        const MetaItemStorage& items,
                                                        std::string* error) {
    const auto parts = SplitText(text, '_');
    // Every refusal quotes the whole text, so the bad entry can be found in a long list.
    const auto refuse = [&](const std::string& why) {
        Fail(error, "item string '" + std::string(text) + "': " + why);
        return std::nullopt;
    };
    if (parts.size() != kItemFieldCount) return refuse("expected 4 fields");
    const auto id = ParseItemId(parts[0]);
    if (!id) return refuse("the item id is not an unsigned integer");
    const auto state = NumberText::ParseInt32(parts[1]);
    if (!state) return refuse("the enchant state is not an integer");
    const auto count = NumberText::ParseInt32(parts[2]);
    if (!count) return refuse("the count is not an integer");
    if (!IsUid(parts[3])) return refuse("the UID is not 8 lowercase hex digits");

    ItemContainer item = WithUID(std::string(parts[3]));
    // The look-up's result is not tested here; the id as read is stored beside it whatever the
    // storage returns.
    item.MetaItem = items.GetMetaItem(*id);
    item.unresolvedId_ = *id;
    item.State = *state;
    item.Count = *count;
    return item;
}

// Empty slots are written too, so position i in the list remains slot i when it is read back.
std::vector<std::string> SerializeEquipment(const EquipmentSlots& equipment) {
    std::vector<std::string> texts;
    texts.reserve(equipment.size());
    for (const auto& slot : equipment)
        texts.push_back(slot ? slot->Serialize() : std::string(kEmptySlotText));
    return texts;
}

std::vector<std::string> SerializeInventory(const std::vector<ItemContainer>& inventory) {
    std::vector<std::string> texts;
    texts.reserve(inventory.size());
    for (const ItemContainer& item : inventory) texts.push_back(item.Serialize());
    return texts;
}

std::optional<std::vector<std::optional<ItemContainer>>> DeserializeItemContainers(
    const std::vector<std::string>& texts, const MetaItemStorage& items, std::string* error) {
    std::vector<std::optional<ItemContainer>> result(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        if (!ReadEntry(texts[i], items, result[i], error)) return std::nullopt;
    return result;
}

std::optional<std::vector<std::optional<ItemContainer>>> DeserializeItemContainers(
    const std::vector<std::string>& texts, const std::vector<std::string>& slotsSort,
    const MetaItemStorage& items, std::string* error) {
    // The loop indexes both lists with the same i, so their lengths must agree before it starts.
    if (slotsSort.size() != texts.size()) {
        Fail(error, "there are " + std::to_string(texts.size()) + " item strings but " +
                        std::to_string(slotsSort.size()) + " slot keys");
        return std::nullopt;
    }
    std::vector<std::optional<ItemContainer>> result(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto slot = NumberText::ParseInt32(slotsSort[i]);
        // Keys "2", "0", "1" send texts[0] to index 2, texts[1] to 0 and texts[2] to 1. If a key
        // repeats, the later entry replaces the earlier one and an index that no key names stays
        // empty.
        if (!slot || *slot < 0 || static_cast<size_t>(*slot) >= result.size()) {
            Fail(error, "slot key '" + slotsSort[i] + "' is outside the list");
            return std::nullopt;
        }
        if (!ReadEntry(texts[i], items, result[static_cast<size_t>(*slot)], error))
            return std::nullopt;
    }
    return result;
}

std::optional<EquipmentSlots> DeserializeEquipment(const std::vector<std::string>& texts,
                                                   const MetaItemStorage& items,
                                                   std::string* error) {
    // The move below fills a fixed array without a bounds check of its own, so the count has to
    // match exactly.
    if (texts.size() != EquipSlot::Count) {
        Fail(error, "equipment needs " + std::to_string(EquipSlot::Count) + " strings, found " +
                        std::to_string(texts.size()));
        return std::nullopt;
    }
    auto read = DeserializeItemContainers(texts, items, error);
    if (!read) return std::nullopt;
    EquipmentSlots slots;
    std::move(read->begin(), read->end(), slots.begin());
    return slots;
}

}  // namespace tharnvale
