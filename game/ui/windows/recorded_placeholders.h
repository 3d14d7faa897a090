#pragma once
// The placeholders of the windows the world objects fill, until their screens come: each
// keeps what it was given and logs it, and offers the press of an entry to scripts and
// tests. The names and arguments are those the screens will have.
//  - PopUpLootPreview.SetItems(loot, title, button) and PickUp(action): PressPickUp() runs it
//    once.

#include <string>
#include <vector>

#include "engine/core/action.h"
#include "game/data/model/item_container.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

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

}  // namespace tharnvale
