#pragma once
// Generic helpers of the game code: invoking optional callbacks, and the colour text of the
// saved appearance string.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/action.h"
#include "engine/core/math/color.h"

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

    // r#g#b#a, each channel in the culture-free shortest float form: (1, 0.5, 0.25, 1) is
    // "1#0.5#0.25#1".
    static std::string SerializeColor(const engine::Color& color);
    // The four '#'-separated channels; none when there are fewer or more than four parts or
    // a part is not a number.
    static std::optional<engine::Color> ParseColor(std::string_view text);
};

}  // namespace tharnvale
