/*
 * Turns the stored texts of one character into live values, and keeps loading when one of them is
 * bad. Equipment and inventory strings both pass through one item reader, while appearance and key
 * lists have parsers of their own. Each failure ends in the same error report, after which the
 * caller gets an empty value, a shorter list or the placeholder. Nothing here keeps state or
 * writes to storage; the character id and key name serve only the error line.
 */
#include "game/progression/operator_records.h"

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/save_formats.h"

namespace tharnvale::operator_detail {

namespace {

std::optional<ItemContainer> ReadItem(std::string_view guid, std::string_view key,
                                      const std::string& text) {
    std::string error;
    std::optional<ItemContainer> item =
        ItemContainer::Deserialize(text, PlayerEntityOperator::Items(), &error);
    if (!item) {
        ReportUnreadable(guid, key, text, error);
        return std::nullopt;
    }
    // A text can parse and still name an item without a definition. Refusing it here means that an
    // item returned from this function has its MetaItem set.
    if (!item->MetaItem) {
        ReportUnreadable(guid, key, text, "no item definition has its id");
        return std::nullopt;
    }
    return item;
}

}  // namespace

void ReportUnreadable(std::string_view guid, std::string_view key, std::string_view text,
                      std::string_view reason) {
    engine::Log::Error("Character " + std::string(guid) + ": stored " + std::string(key) + " '" +
                       std::string(text) + "' cannot be read (" + std::string(reason) +
                       "); it is left out and kept as stored");
}

// Fills slots of the given record and leaves the slots not named as they were. If two keys name
// the same slot, the later item replaces the earlier one.
void PlaceEquipment(std::string_view guid, CharInfo& record, const std::vector<std::string>& items,
                    const std::vector<std::string>& slotKeys) {
    for (size_t i = 0; i < items.size(); ++i) {
        // The key list may be shorter than the item list; the bound test keeps the index inside
        // it.
        const std::string slotKey = i < slotKeys.size() ? slotKeys[i] : std::string();
        const std::optional<int> slot = engine::NumberText::ParseInt32(slotKey);
        if (!slot || !EquipSlot::IsValid(*slot)) {
            ReportUnreadable(guid, "equipment slot key", slotKey, "not a slot 0 to 12");
            continue;
        }
        // Tested after the slot key, so a bad key is reported even when its place is empty. An
        // empty place is normal and gives no error line.
        if (items[i] == "-1") continue;
        // An unreadable item assigns nothing to the slot, which leaves it empty.
        record.Equiped[static_cast<size_t>(*slot)] = ReadItem(guid, "Equiped/" + slotKey, items[i]);
    }
}

std::vector<ItemContainer> ReadInventory(std::string_view guid,
                                         const std::vector<std::string>& items) {
    std::vector<ItemContainer> inventory;
    // Unreadable items are skipped, so positions can shift: three texts with a bad second one give
    // two items. Items are therefore to be found by UID, not by their stored position.
    for (const std::string& text : items)
        if (std::optional<ItemContainer> item = ReadItem(guid, "Inventory", text))
            inventory.push_back(std::move(*item));
    return inventory;
}

std::optional<CharacterWrapperData> ReadAppearance(std::string_view guid, std::string_view text) {
    std::string error;
    std::optional<CharacterWrapperData> look = CharacterWrapperData::Parse(text, &error);
    if (!look) ReportUnreadable(guid, "CharacterWrapperData", text, error);
    return look;
}

std::vector<int> ReadStoredKeys(std::string_view guid, std::string_view key,
                                std::string_view text) {
    std::string error;
    std::optional<std::vector<int>> keys = ReadKeyList(text, &error);
    if (keys) return *keys;
    ReportUnreadable(guid, key, text, error);
    // The placeholder is kept even on failure because CollectTPData takes the first entry for one
    // and reads places only from the second on.
    return {0};
}

}  // namespace tharnvale::operator_detail
