#pragma once
// Windows whose content comes with their own screens. Each is a class of its own, so that
// lookups by class tell them apart, and each is built from a minimal template until its
// screen replaces the alias with a real class. Those the world objects fill keep and log
// what they were given (recorded_placeholders.h), so a run can press their entries.

#include "game/ui/ui_window.h"
#include "game/ui/windows/recorded_placeholders.h"

namespace tharnvale {

template <UIWindowEnum E>
class PlaceholderWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = E;
    PlaceholderWindow() { WindowEnum = E; }
};

using InventoryPopUp = PlaceholderWindow<UIWindowEnum::InventoryPopUp>;
using SettingsWindow = PlaceholderWindow<UIWindowEnum::SettingsWindow>;
using StatsPopUp = PlaceholderWindow<UIWindowEnum::StatsPopUp>;

}  // namespace tharnvale
