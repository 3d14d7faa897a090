#pragma once
// Windows whose content comes with their own screens. Each is a class of its own, so that
// lookups by class tell them apart, and each is built from a minimal template until its
// screen replaces the alias with a real class.

#include "game/ui/ui_window.h"

namespace tharnvale {

template <UIWindowEnum E>
class PlaceholderWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = E;
    PlaceholderWindow() { WindowEnum = E; }
};

using AttuneSpellsWindow = PlaceholderWindow<UIWindowEnum::AttuneSpellsWindow>;
using BuyItemWindow = PlaceholderWindow<UIWindowEnum::BuyItemWindow>;
using DeathWindow = PlaceholderWindow<UIWindowEnum::DeathWindow>;
using EnchantItemWindow = PlaceholderWindow<UIWindowEnum::EnchantItemWindow>;
using InventoryPopUp = PlaceholderWindow<UIWindowEnum::InventoryPopUp>;
using PopUpLootPreview = PlaceholderWindow<UIWindowEnum::PopUpLootPreview>;
using SellItemsWindow = PlaceholderWindow<UIWindowEnum::SellItemsWindow>;
using SettingsWindow = PlaceholderWindow<UIWindowEnum::SettingsWindow>;
using SpellVendorWindow = PlaceholderWindow<UIWindowEnum::SpellVendorWindow>;
using StatsPopUp = PlaceholderWindow<UIWindowEnum::StatsPopUp>;

}  // namespace tharnvale
