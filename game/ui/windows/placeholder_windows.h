#pragma once
// Windows whose content comes with their own screens. Each is a class of its own, so that
// lookups by class tell them apart, and each is built from a minimal template until its
// screen replaces the alias with a real class. Those the world objects fill keep and log
// what they were given (recorded_placeholders.h), so a run can press their entries.

#include "game/ui/ui_window.h"
#include "game/ui/windows/inventory_popup.h"
#include "game/ui/windows/loot_preview.h"
#include "game/ui/windows/recorded_placeholders.h"
#include "game/ui/windows/settings_window.h"
#include "game/ui/windows/stats_popup.h"

namespace tharnvale {

template <UIWindowEnum E>
class PlaceholderWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = E;
    PlaceholderWindow() { WindowEnum = E; }
};

using AttuneSpellsWindow = PlaceholderWindow<UIWindowEnum::AttuneSpellsWindow>;
using EnchantItemWindow = PlaceholderWindow<UIWindowEnum::EnchantItemWindow>;
using SellItemsWindow = PlaceholderWindow<UIWindowEnum::SellItemsWindow>;

}  // namespace tharnvale
