#pragma once
// The placeholders of the windows the world objects fill, until their screens come: each
// keeps what it was given and logs it, and offers the press of an entry to scripts and
// tests. The names and arguments are those the screens will have.
//  - ShowBySelectedWindow.SetButtons(title, names, actions): Choose(name) runs that entry;
//    SClose (its close button) shows the heads-up display alone, which closes the list.
//  - BuyItemWindow (an item vendor): SetItemContainers(items, title, priceSort, canAcrhSort).
//  - SpellVendorWindow.SetSpells(ids).
//  - PopUpLootPreview.SetItems(loot, title, button) and PickUp(action): PressPickUp() runs it
//    once.
//  - ArenaRegistrationWindow.currentKEY and Rest: Rest does nothing while the player's
//    character is dead or starting a fall; else the teleport to the shrine's point with
//    that key (which stores it as the last and a known check point and reloads the world).
//  - ShowGlobalTravel.SetButtons(points, travel): TravelTo(key) runs the travel callback.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "game/data/model/item_container.h"
#include "game/data/model/teleport_point.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class ShowBySelectedWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ShowBySelectedWindow;
    ShowBySelectedWindow() { WindowEnum = kWindowEnum; }

    void SetButtons(const std::string& title, std::vector<std::string> names,
                    std::vector<engine::Action<>> actions);
    // Presses the entry of that name; false when the list has none.
    bool Choose(const std::string& name);
    void SClose();

    std::string title;
    std::vector<std::string> names;
    std::vector<engine::Action<>> actions;
};

class BuyItemWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::BuyItemWindow;
    BuyItemWindow() { WindowEnum = kWindowEnum; }

    void SetItemContainers(std::vector<ItemContainer> list, const std::string& title,
                           bool priceSort, bool canAcrhSort);

    std::vector<ItemContainer> items;
    std::string title;
    bool priceSort = false;
    bool canAcrhSort = false;
};

class SpellVendorWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::SpellVendorWindow;
    SpellVendorWindow() { WindowEnum = kWindowEnum; }

    void SetSpells(std::vector<int> ids);

    std::vector<int> spells;
};

class PopUpLootPreview final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::PopUpLootPreview;
    PopUpLootPreview() { WindowEnum = kWindowEnum; }

    void SetItems(std::vector<ItemContainer> loot, const std::string& title,
                  const std::string& button);
    void PickUp(engine::Action<> picked);
    // The button: the action given last, once; false when there is none.
    bool PressPickUp();

    std::vector<ItemContainer> loot;
    std::string title;
    std::string button;
    engine::Action<> picked;
};

class ArenaRegistrationWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ArenaRegistrationWindow;
    ArenaRegistrationWindow() { WindowEnum = kWindowEnum; }

    // The key of the shrine whose keeper opened the menu.
    int currentKEY = 0;
    void SetCurrentKey(int key);
    // The rest choice; its argument is ignored. False when it did nothing.
    bool Rest(int = 0);
};

class ShowGlobalTravel final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ShowGlobalTravel;
    ShowGlobalTravel() { WindowEnum = kWindowEnum; }

    void SetButtons(std::vector<std::optional<TeleportPointData>> list, engine::Action<int> travel);
    void TravelTo(int key);

    std::vector<std::optional<TeleportPointData>> points;
    engine::Action<int> travel;
};

}  // namespace tharnvale
