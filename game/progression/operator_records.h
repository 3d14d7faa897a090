#pragma once
// Reading a character's stored texts into its live record. A text that does not parse, or an
// item whose id has no definition (another content version, another player's data), gives
// one error line naming the character, the key and the text; the rest of the record loads,
// and the stored text stays as it is until the player changes that value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/model/char_info.h"

namespace tharnvale::operator_detail {

void ReportUnreadable(std::string_view guid, std::string_view key, std::string_view text,
                      std::string_view reason);

// The equipment: item string i goes to the slot that slotKeys[i] names ("-1" empty).
void PlaceEquipment(std::string_view guid, CharInfo& record, const std::vector<std::string>& items,
                    const std::vector<std::string>& slotKeys);
// The inventory items in the given order.
std::vector<ItemContainer> ReadInventory(std::string_view guid,
                                         const std::vector<std::string>& items);
// The appearance; none when it does not parse.
std::optional<CharacterWrapperData> ReadAppearance(std::string_view guid, std::string_view text);
// A check-point or boss list; an unreadable one gives the placeholder alone.
std::vector<int> ReadStoredKeys(std::string_view guid, std::string_view key, std::string_view text);
// getCExp and percentExp from the current experience and level.
void RecomputeExpPercent();

}  // namespace tharnvale::operator_detail
