#pragma once
// What the world objects ask of the screens above them: the interaction prompts of the
// heads-up display, the menus they open, the one-line warning and the black fade of their
// cut-scenes. The screens sit above this layer and install their implementation at start-up
// (game/app/world_object_links.cpp); until they do (unit tests, a run without windows) every
// call is logged as "[stand-in] ..." and a fade completes at once.
//
// Menus: "exclusive" closes every open window (the heads-up display included) and opens the
// one asked; "pop-up" opens on top. Each operation says which, as the objects need it.
// Fades: FadeIn runs `done` once the screen is black (1.5 s), FadeOut once it is clear again;
// a skip (when FadeOut allows it) clears at once, drops the pending `done` and runs the skip
// actions subscribed since the last fade. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "game/data/model/item_container.h"
#include "game/data/model/teleport_point.h"

namespace tharnvale {

// One entry of an action list: its label and what pressing it does.
struct MenuEntry {
    std::string name;
    engine::Action<> action;
};

class IWorldScreens {
public:
    virtual ~IWorldScreens() = default;

    // --- heads-up display; each does nothing when it does not exist ---
    // A new prompt keyed `guid` at the world point (no look for one under that key).
    virtual void PromptUp(const engine::Vector3& position, const std::string& guid,
                          const std::string& atlas, const std::string& sprite,
                          const std::string& text, engine::Action<> pressed) = 0;
    // The first prompt under the key.
    virtual void PromptDown(const std::string& guid) = 0;
    virtual void InventoryChanged() = 0;
    virtual void HideHud() = 0;
    // The heads-up display alone (exclusive).
    virtual void ShowHudExclusive() = 0;

    // --- menus ---
    // ShowBySelectedWindow, exclusive, filled with the title and the entries in order.
    virtual void ShowActionList(const std::string& title, std::vector<MenuEntry> entries) = 0;
    // BuyItemWindow as a pop-up, given the list (ItemVendorWindow.SetItemContainers).
    virtual void ShowBuyList(std::vector<ItemContainer> items, const std::string& title,
                             bool priceSort, bool canAcrhSort) = 0;
    virtual void ShowSellList() = 0;                                     // SellItemsWindow, pop-up
    virtual void ShowSpellVendor(const std::vector<int>& spellIds) = 0;  // pop-up
    virtual void ShowAttuneSpells() = 0;                                 // pop-up
    virtual void ShowEnchant() = 0;                                      // pop-up
    // ArenaRegistrationWindow (the shrine menu) as a pop-up, its currentKEY set to `key`.
    virtual void ShowShrine(int key) = 0;
    // ShowGlobalTravel as a pop-up with the known points and the travel callback.
    virtual void ShowTravel(std::vector<std::optional<TeleportPointData>> points,
                            engine::Action<int> travel) = 0;
    // The window of that identifier, exclusive; false when there is no such window.
    virtual bool ShowWindowByEnum(int windowEnum) = 0;
    // PopUpLootPreview as a pop-up: SetItems(loot, title, button), `picked` on its button.
    virtual void ShowLootPreview(const std::vector<ItemContainer>& loot, const std::string& title,
                                 const std::string& button, engine::Action<> picked) = 0;
    virtual void MiniWarning(const std::string& text) = 0;

    // --- the fade pop-up, opened on top ---
    virtual void FadeIn(engine::Action<> done) = 0;
    virtual void FadeOut(engine::Action<> done, bool canSkip) = 0;
    virtual void SubscribeSkip(engine::Action<> skip) = 0;
};

class WorldScreens {
public:
    // The installed screens, or the logging stand-in.
    static IWorldScreens& Current();
    static void Set(IWorldScreens* screens) { current_ = screens; }

private:
    static inline IWorldScreens* current_ = nullptr;
};

// What the world objects ask of the game's top: the teleport to a check point (the world
// entry's CurrentTeleport), set by the application; false when unset or refused.
class WorldTravel {
public:
    static bool CurrentTeleport(int key);
    static void Set(std::function<bool(int)> teleport) { teleport_ = std::move(teleport); }

private:
    static inline std::function<bool(int)> teleport_;
};

}  // namespace tharnvale
