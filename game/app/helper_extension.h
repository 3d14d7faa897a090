#pragma once
// Generic helpers of the game code: invoking optional callbacks, and the colour text of the
// saved appearance string (written and read by the data strings, whatever the locale).
// Reading equipment and inventory lists of item strings is DeserializeItemContainers in
// game/data/strings/item_string.h.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/action.h"
#include "engine/core/math/color.h"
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
