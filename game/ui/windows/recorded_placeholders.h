#pragma once
// The placeholders of the windows the world objects fill, until their screens come: each
// keeps what it was given and logs it, and offers the press of an entry to scripts and
// tests. The names and arguments are those the screens will have.
//  - BuyItemWindow (an item vendor): SetItemContainers(items, title, priceSort, canAcrhSort).
//  - SpellVendorWindow.SetSpells(ids).

#include <string>
#include <vector>

#include "engine/core/action.h"
#include "game/data/model/item_container.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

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

}  // namespace tharnvale
