/*
 * Maps a window identifier to the function that makes that window. The table is built at compile
 * time from a list of classes, and FactoryOf indexes it with the identifier's value. Two
 * static_asserts check the class order against the identifiers and the table's length against the
 * window count.
 */
#include "game/ui/window_factory.h"

#include <array>

#include "game/ui/hud/game_play_window.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/popups/count_selection_popup.h"
#include "game/ui/popups/idle_popups.h"
#include "game/ui/popups/loading_fade.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/windows/action_list_windows.h"
#include "game/ui/windows/character_creation_window.h"
#include "game/ui/windows/death_window.h"
#include "game/ui/windows/enchant_item_window.h"
#include "game/ui/windows/failed_version.h"
#include "game/ui/windows/item_vendor_window.h"
#include "game/ui/windows/loading_tips_window.h"
#include "game/ui/windows/lobby_window.h"
#include "game/ui/windows/login_window.h"
#include "game/ui/windows/placeholder_windows.h"
#include "game/ui/windows/shrine_window.h"
#include "game/ui/windows/spell_windows.h"
#include "game/ui/windows/summon_window.h"

namespace tharnvale {

namespace {

template <class... W>
constexpr std::array<WindowFactory, sizeof...(W)> Factories() {
    // Expands to one MakeWindow address for each class, in list order; the array's size comes from
    // the same pack.
    return {&MakeWindow<W>...};
}

// In identifier order; the static_assert below keeps each class at its own index.
constexpr auto kFactories =
    Factories<AcceptWindow, ArenaRegistrationWindow, ArenaResultWindow, AttuneSpellsWindow,
              BuyItemWindow, CharacterCreationWindow, CountSelectionPopUp, DeathWindow,
              DialoguePopUp, EnchantItemWindow, ErorrPopUp, FailedVersion, GamePlayWindow,
              InteractiovPopUp, InventoryPopUp, LoadingFade, LobbyWindow, LoginWindow,
              MiniWarningPopUp, PopUpLootPreview, PreviewLocationPopUp, SellItemsWindow,
              SettingsWindow, ShowBySelectedWindow, SpellVendorWindow, StatsPopUp,
              StatusInvadePopUp, StatusPopUp, WarningPopUp, WinWindow, ShowGlobalTravel>();

template <class... W>
constexpr bool InOrder() {
    int i = 0;
    // The && fold runs left to right, so i counts 0, 1, 2 as the classes are compared. DeathWindow
    // (7) put at position 6 would compare 7 with 6 and make the result false.
    return ((static_cast<int>(W::kWindowEnum) == i++) && ...);
}
// This list repeats the one given to kFactories, and the check reads only this copy, so both must
// be edited alike.
static_assert(InOrder<AcceptWindow, ArenaRegistrationWindow, ArenaResultWindow, AttuneSpellsWindow,
                      BuyItemWindow, CharacterCreationWindow, CountSelectionPopUp, DeathWindow,
                      DialoguePopUp, EnchantItemWindow, ErorrPopUp, FailedVersion, GamePlayWindow,
                      InteractiovPopUp, InventoryPopUp, LoadingFade, LobbyWindow, LoginWindow,
                      MiniWarningPopUp, PopUpLootPreview, PreviewLocationPopUp, SellItemsWindow,
                      SettingsWindow, ShowBySelectedWindow, SpellVendorWindow, StatsPopUp,
                      StatusInvadePopUp, StatusPopUp, WarningPopUp, WinWindow, ShowGlobalTravel>());
// FactoryOf tests its index against kWindowCount, so a shorter table would be read past its end.
static_assert(kFactories.size() == kWindowCount);

}  // namespace

WindowFactory FactoryOf(UIWindowEnum window) {
    const int i = static_cast<int>(window);
    // A value outside 0 to 30 gives a null pointer, so the result must be tested before it is
    // called.
    return i >= 0 && i < kWindowCount ? kFactories[static_cast<size_t>(i)] : nullptr;
}

}  // namespace tharnvale
