#pragma once
// The items of a loot bag with a take button and a close button. The bag hands its items,
// the title and the take button's text (SetItems) and what taking does (PickUp); the take
// button runs that once and closes the window, and with nothing to run it only closes.
// Closing leaves the bag in the world. The slots are pooled entries named by index under the
// grid and do nothing when pressed; an item without a definition is left out and logged once
// by item id.

#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/object.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_view.h"
#include "game/data/model/item_container.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/meta_item_slot.h"
#include "game/ui/widgets/pooled_entries.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class PopUpLootPreview final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::PopUpLootPreview;
    PopUpLootPreview() { WindowEnum = kWindowEnum; }
    static constexpr const char* kEntryTemplate = "MetaItemSlot";

    engine::Ref<engine::UILabel> label;
    engine::Ref<engine::UIScrollView> uIScrollView;
    engine::Ref<engine::UIGrid> grid;
    engine::Ref<SimpleTextButton> CloseButton;
    engine::Ref<SimpleTextButton> TakeButton;
    engine::Ref<engine::UILabel> labelAccept;
    engine::Action<> Picked;

    void InitWindow() override;
    UIWindow* Open() override;
    void SetItems(const std::vector<ItemContainer>& list, const std::string& labelName,
                  const std::string& buttonAcceptText);
    void PickUp(engine::Action<> act);
    void TakeReward(int = 0);
    void SClose(int = 0);
    void PrepareCountSlots(int difference);
    void SetSlotsData(const std::vector<ItemContainer>& list);
    void Nothing(int) {}

    // The take button as a player presses it; false when it has nothing to run (it closes
    // the window all the same).
    bool PressPickUp();

    const PooledEntries<MetaItemSlot>& slots() const { return slots_; }

private:
    PooledEntries<MetaItemSlot> slots_;
    std::set<std::uint32_t> undefinedLogged_;
};

}  // namespace tharnvale
