#pragma once
// The identifiers of the game's windows. A value is also the index of the window's template
// in the collector, so the order is fixed: 0 to 29 follow the class names alphabetically and
// ShowGlobalTravel, added last, sits at 30.

#include <optional>
#include <string_view>

namespace tharnvale {

enum class UIWindowEnum : int {
    AcceptWindow = 0,
    ArenaRegistrationWindow = 1,
    ArenaResultWindow = 2,
    AttuneSpellsWindow = 3,
    BuyItemWindow = 4,
    CharacterCreationWindow = 5,
    CountSelectionPopUp = 6,
    DeathWindow = 7,
    DialoguePopUp = 8,
    EnchantItemWindow = 9,
    ErorrPopUp = 10,
    FailedVersion = 11,
    GamePlayWindow = 12,
    InteractiovPopUp = 13,
    InventoryPopUp = 14,
    LoadingFade = 15,
    LobbyWindow = 16,
    LoginWindow = 17,
    MiniWarningPopUp = 18,
    PopUpLootPreview = 19,
    PreviewLocationPopUp = 20,
    SellItemsWindow = 21,
    SettingsWindow = 22,
    ShowBySelectedWindow = 23,
    SpellVendorWindow = 24,
    StatsPopUp = 25,
    StatusInvadePopUp = 26,
    StatusPopUp = 27,
    WarningPopUp = 28,
    WinWindow = 29,
    ShowGlobalTravel = 30,
};

inline constexpr int kWindowCount = 31;

// The class name of the window, which is also its template's name.
std::string_view WindowName(UIWindowEnum window);
std::optional<UIWindowEnum> WindowFromName(std::string_view name);

}  // namespace tharnvale
