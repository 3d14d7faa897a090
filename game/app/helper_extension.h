#pragma once
// Generic helpers of the game code: invoking optional callbacks, reading lists of item
// strings with the object pool's item look-up, and the colour text of the saved appearance
// string. The string formats themselves belong to the game data (game/data/strings/).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math/color.h"
#include "game/data/model/item_container.h"
#include "game/data/strings/color_text.h"

namespace tharnvale {

struct HelperExtension {
    // Calls the target with the parameters when it is set; nothing when it is not.
    // ClearInvoke is the same operation under the name older callers use.
    template <class... A, class... P>
    static void SafeInvoke(const engine::Action<A...>& target, P&&... params) {
        if (target) target(std::forward<P>(params)...);
    }
    template <class R, class... A, class... P>
    static void SafeInvoke(const std::function<R(A...)>& target, P&&... params) {
        if (target) target(std::forward<P>(params)...);
    }
    template <class F, class... P>
    static void ClearInvoke(const F& target, P&&... params) {
        SafeInvoke(target, std::forward<P>(params)...);
    }

    using ItemList = std::vector<std::optional<ItemContainer>>;

    // Equipment: the instance of array[i] goes to the index slotsSort[i] names, "-1" leaving
    // it empty. Inventory: the instances in reading order. A malformed string or slot key
    // refuses the whole list (none, with the reason). Each slot key or string read is
    // logged as a warning, for tracing stored records.
    static std::optional<ItemList> DeserializeItemContainers(
        const std::vector<std::string>& array, const std::vector<std::string>& slotsSort,
        std::string* error = nullptr);
    static std::optional<ItemList> DeserializeItemContainers(const std::vector<std::string>& array,
                                                             std::string* error = nullptr);

    // r#g#b#a: (1, 0.5, 0.25, 1) is "1#0.5#0.25#1".
    static std::string SerializeColor(const engine::Color& color) {
        return tharnvale::SerializeColor(color);
    }
    // None when the text is not four numbers.
    static std::optional<engine::Color> ParseColor(std::string_view text) {
        return tharnvale::ParseColor(text);
    }
};

}  // namespace tharnvale
