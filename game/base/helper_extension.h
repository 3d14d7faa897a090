#pragma once
// Generic helpers of the game code: invoking optional callbacks. The helpers that read item
// lists and colour texts add themselves to this namespace from the game data
// (game/data/strings/helper_extension_items.h), which owns those formats.

#include <functional>
#include <utility>

#include "engine/core/action.h"

namespace tharnvale {

namespace HelperExtension {
// Calls the target with the parameters when it is set; nothing when it is not.
// ClearInvoke is the same operation under the name older callers use.
template <class... A, class... P>
void SafeInvoke(const engine::Action<A...>& target, P&&... params) {
    if (target) target(std::forward<P>(params)...);
}
template <class R, class... A, class... P>
void SafeInvoke(const std::function<R(A...)>& target, P&&... params) {
    if (target) target(std::forward<P>(params)...);
}
template <class F, class... P>
void ClearInvoke(const F& target, P&&... params) {
    SafeInvoke(target, std::forward<P>(params)...);
}

}  // namespace HelperExtension

}  // namespace tharnvale
