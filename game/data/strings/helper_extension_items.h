#pragma once
// The item-list and colour readers of the generic helpers: they read the formats of the game
// data with the object pool's item look-up, so they live beside those formats.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/color.h"
#include "game/data/model/item_container.h"
#include "game/data/strings/color_text.h"

namespace tharnvale::HelperExtension {

using ItemList = std::vector<std::optional<ItemContainer>>;

// Equipment: the instance of array[i] goes to the index slotsSort[i] names, "-1" leaving
// it empty. Inventory: the instances in reading order. A malformed string or slot key
// refuses the whole list (none, with the reason). Each slot key or string read is
// logged as a warning, for tracing stored records.
std::optional<ItemList> DeserializeItemContainers(const std::vector<std::string>& array,
                                                  const std::vector<std::string>& slotsSort,
                                                  std::string* error = nullptr);
std::optional<ItemList> DeserializeItemContainers(const std::vector<std::string>& array,
                                                  std::string* error = nullptr);

// r#g#b#a: (1, 0.5, 0.25, 1) is "1#0.5#0.25#1".
inline std::string SerializeColor(const engine::Color& color) {
    return tharnvale::SerializeColor(color);
}
// None when the text is not four numbers.
inline std::optional<engine::Color> ParseColor(std::string_view text) {
    return tharnvale::ParseColor(text);
}

}  // namespace tharnvale::HelperExtension
