/*
 * Converts window identifiers to names and back through one table, indexed one way and searched
 * the other, so both directions agree.
 */
#include "game/ui/ui_window_enum.h"

#include <array>

namespace tharnvale {

namespace {

// Each position must equal the enum value: ShowGlobalTravel is 30, so it stands last. Spellings
// such as ErorrPopUp are part of the key that WindowFromName compares.
constexpr std::array<std::string_view, kWindowCount> kNames = {
    "AcceptWindow",         "ArenaRegistrationWindow",
    "ArenaResultWindow",    "AttuneSpellsWindow",
    "BuyItemWindow",        "CharacterCreationWindow",
    "CountSelectionPopUp",  "DeathWindow",
    "DialoguePopUp",        "EnchantItemWindow",
    "ErorrPopUp",           "FailedVersion",
    "GamePlayWindow",       "InteractiovPopUp",
    "InventoryPopUp",       "LoadingFade",
    "LobbyWindow",          "LoginWindow",
    "MiniWarningPopUp",     "PopUpLootPreview",
    "PreviewLocationPopUp", "SellItemsWindow",
    "SettingsWindow",       "ShowBySelectedWindow",
    "SpellVendorWindow",    "StatsPopUp",
    "StatusInvadePopUp",    "StatusPopUp",
    "WarningPopUp",         "WinWindow",
    "ShowGlobalTravel",
};

}  // namespace

std::string_view WindowName(UIWindowEnum window) {
    const int i = static_cast<int>(window);
    // A value cast from outside 0 to 30 gives an empty view instead of a read past the table.
    return i >= 0 && i < kWindowCount ? kNames[static_cast<size_t>(i)] : std::string_view{};
}

std::optional<UIWindowEnum> WindowFromName(std::string_view name) {
    // The match is exact, case included; an unknown or empty name runs through the whole table to
    // nullopt.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<UIWindowEnum>(i);
    return std::nullopt;
}

}  // namespace tharnvale
