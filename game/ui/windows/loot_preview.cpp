/*
 * Fills a row of pooled slots with the items it is given and holds one action to run when they are
 * taken. SetItems drops the items it can't show, resizes the pool by the difference and then fills
 * the slots by index, so the resize must come before the fill. PickUp stores the action
 * separately, so it may be called before or after SetItems. TakeReward uses the action up, while
 * SClose leaves it stored.
 */
#include "game/ui/windows/loot_preview.h"

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"

namespace tharnvale {

namespace {

// The space goes in front of each entry but the first, so an empty list gives an empty string.
std::string ItemIds(const std::vector<ItemContainer>& items) {
    std::string out;
    for (const ItemContainer& item : items)
        out += (out.empty() ? "" : " ") + std::to_string(item.MetaID()) + "x" +
               std::to_string(item.Count);
    return out;
}

}  // namespace

void PopUpLootPreview::InitWindow() {
    label = Part<engine::UILabel>("label");
    uIScrollView = Part<engine::UIScrollView>("uIScrollView");
    grid = Part<engine::UIGrid>("uIScrollView/grid");
    CloseButton = Part<SimpleTextButton>("CloseButton");
    TakeButton = Part<SimpleTextButton>("TakeButton");
    labelAccept = Part<engine::UILabel>("TakeButton/Label");
    if (CloseButton) {
        // Cleared before binding so that a repeated InitWindow doesn't leave two handlers on one
        // press.
        CloseButton->Pressed.Clear();
        CloseButton->Pressed += engine::Bind(this, &PopUpLootPreview::SClose);
    }
    if (TakeButton) {
        TakeButton->Pressed.Clear();
        TakeButton->Pressed += engine::Bind(this, &PopUpLootPreview::TakeReward);
    }
    UIWindow::InitWindow();
}

UIWindow* PopUpLootPreview::Open() {
    if (isOpen()) return this;
    PlaySound("popup");
    return UIWindow::Open();
}

void PopUpLootPreview::SetItems(const std::vector<ItemContainer>& list,
                                const std::string& labelName, const std::string& buttonAcceptText) {
    engine::Log::Info("PopUpLootPreview.SetItems(" + ItemIds(list) + ", \"" + labelName + "\", \"" +
                      buttonAcceptText + "\")");
    if (engine::UILabel* title = label.get()) title->SetText(labelName);
    if (engine::UILabel* text = labelAccept.get()) text->SetText(buttonAcceptText);
    std::vector<ItemContainer> shown;
    for (const ItemContainer& item : list) {
        if (item.MetaItem)
            shown.push_back(item);
        else if (undefinedLogged_.insert(item.MetaID()).second)
            engine::Log::Warning("PopUpLootPreview: item " +
                                 engine::NumberText::FormatInt(item.MetaID()) +
                                 " has no definition; it is left out of the list");
    }
    // Both sizes are cast to int first because the difference may be negative: 5 items over 3
    // slots ask for 2 more, 1 item over 3 slots gives -2.
    PrepareCountSlots(static_cast<int>(shown.size()) - static_cast<int>(slots_.size()));
    SetSlotsData(shown);
}

void PopUpLootPreview::PrepareCountSlots(int difference) {
    engine::Transform& under = grid ? grid->transform() : transform();
    slots_.Change(difference, under, transform(), kEntryTemplate, "PopUpLootPreview",
                  [this](MetaItemSlot& slot) { slot.SetScrollView(uIScrollView.get()); });
}

void PopUpLootPreview::SetSlotsData(const std::vector<ItemContainer>& list) {
    for (size_t i = 0; i < slots_.size() && i < list.size(); ++i) {
        MetaItemSlot* slot = slots_.at(i);
        if (!slot) continue;
        slot->SetCallbackValue(static_cast<int>(i));
        slot->UploadItemContainer(list[i]);
        slot->Pressed.Clear();
        slot->Pressed += engine::Bind(this, &PopUpLootPreview::Nothing);
        slot->CantPress(false);
    }
    if (grid) grid->Reposition();
    if (uIScrollView) uIScrollView->ResetPosition();
}

void PopUpLootPreview::PickUp(engine::Action<> act) {
    Picked = std::move(act);
}

void PopUpLootPreview::TakeReward(int) {
    // The action is moved out and Picked emptied before the call, so a second press finds nothing
    // to run, and an action that calls PickUp itself keeps the new one.
    engine::Action<> picked = std::move(Picked);
    Picked = {};
    if (picked) {
        engine::Log::Info("PopUpLootPreview: taken");
        picked();
    }
    Close();
}

void PopUpLootPreview::SClose(int) {
    Close();
}

bool PopUpLootPreview::PressPickUp() {
    // Read before the press, since TakeReward empties Picked. Without a button TakeReward is
    // called directly.
    const bool had = static_cast<bool>(Picked);
    if (SimpleTextButton* take = TakeButton.get()) {
        take->OnPress(true);
        take->OnPress(false);
    } else {
        TakeReward();
    }
    return had;
}

}  // namespace tharnvale
