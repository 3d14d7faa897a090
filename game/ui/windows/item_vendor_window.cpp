/*
 * Fills a pooled grid of item slots and carries a pressed slot's index through to a purchase or
 * sale. SetItemContainers copies the list into shown_ and pairs slot i with shown_[i]. A press
 * runs DrawSelectedItem, which hands the index to the action button and fills the preview. That
 * button then calls UseVendorOnItem, which the buying and selling windows override to ask the
 * player through a pop-up and then run Purchase or Sale. Filtering only hides slots, so the
 * indices hold until the list is next filled.
 */
#include "game/ui/windows/item_vendor_window.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/core/transform.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/popups/count_selection_popup.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/vendor_texts.h"

namespace tharnvale {

namespace {

using Op = PlayerEntityOperator;

std::string Int(long long v) {
    return engine::NumberText::FormatInt(v);
}

// Lists the items for the log as id, "x" and count: three pieces of item 12 and one of item 40
// give "12x3 40x1".
std::string ItemIds(const std::vector<ItemContainer>& items) {
    std::string out;
    for (const ItemContainer& item : items)
        out += (out.empty() ? "" : " ") + Int(item.MetaID()) + "x" + Int(item.Count);
    return out;
}

// The buttons numbered 0, 1, ... under `path`, as many as the template has.
template <class C>
std::vector<engine::Ref<C>> Numbered(const engine::Transform& window, const std::string& path) {
    std::vector<engine::Ref<C>> out;
    const engine::Transform* holder = window.Find(path);
    // Without the holder the result is empty, and the loops over these parts then do nothing.
    if (!holder) return out;
    // Stops at the first number that is missing or lacks the component: children 0, 1 and 3 give
    // two entries, and 3 is not reached.
    for (int i = 0;; ++i) {
        const engine::Transform* t = holder->Find(std::to_string(i));
        C* c = t ? t->gameObject().GetComponent<C>() : nullptr;
        if (!c) break;
        out.emplace_back(c);
    }
    return out;
}

int PriceOf(const ItemContainer& item) {
    return item.MetaItem ? item.MetaItem->Price : 0;
}

template <class T>
T* PopUp() {
    // Null when there is no UI singleton, so callers test the result before showing anything.
    UISingleton* ui = UISingleton::Current();
    return ui ? ui->ShowPopUp<T>() : nullptr;
}

}  // namespace

// ---- Base ----

void ItemVendorWindow::InitWindow() {
    dumpSortingWidget = Part<engine::UIWidget>("dumpSortingWidget");
    goldLabel = Part<engine::UILabel>("goldLabel");
    uIScrollView = Part<engine::UIScrollView>("uIScrollView");
    // The clipping panel sits on the same node as the scroll view, hence the same path.
    uipanel = Part<engine::UIPanel>("uIScrollView");
    grid = Part<engine::UIGrid>("uIScrollView/grid");
    windowLabel = Part<engine::UILabel>("windowLabel");
    widgetShowInfo = Part<engine::UIWidget>("widgetShowInfo");
    infoModul = Part<InfoModul>("widgetShowInfo/infoModul");
    itemName = Part<engine::UILabel>("widgetShowInfo/itemName");
    itemType = Part<engine::UILabel>("widgetShowInfo/itemType");
    previewButton = Part<SimpleTextButton>("widgetShowInfo/previewButton");
    previewSlot = Part<MetaItemSlot>("widgetShowInfo/previewSlot");
    statName = Part<engine::UILabel>("widgetShowInfo/statName");
    statBonus = Numbered<engine::UILabel>(transform(), "widgetShowInfo/statBonus");
    sortingWidget = Part<engine::UIWidget>("sortingWidget");
    stopSortedButton = Part<SimpleTextButton>("sortingWidget/stopSortedButton");
    sortingButtons = Numbered<SimpleTextButton>(transform(), "sortingWidget/sortingButtons");

    // One handler serves all the filter buttons; each passes its callback value as the arch type.
    // Button 2 therefore shows the items whose arch type has the value 2, and the stop button
    // passes kAllItems (-1).
    const auto filter = engine::Bind(this, &ItemVendorWindow::ShowSortedInventory);
    if (SimpleTextButton* all = stopSortedButton.get()) {
        all->SetCallbackValue(kAllItems);
        all->Pressed += filter;
    }
    for (size_t i = 0; i < sortingButtons.size(); ++i)
        if (SimpleTextButton* b = sortingButtons[i].get()) {
            b->SetCallbackValue(static_cast<int>(i));
            b->Pressed += filter;
        }
    // The preview slot only displays an item, so it takes no presses.
    if (previewSlot) previewSlot->CantPress(true);
    UIWindow::InitWindow();
}

// Resets the preview and the filter before the base class opens the window. The filter works on
// slots that already exist, so a list has to be set before this call to be covered by it.
UIWindow* ItemVendorWindow::Open() {
    HidePreview();
    ShowSortedInventory(kAllItems);
    UIWindow* opened = UIWindow::Open();
    DrawCurrentGold();
    return opened;
}

void ItemVendorWindow::AddListeners() {
    Op::GoldChanged += engine::Bind(this, &ItemVendorWindow::DrawCurrentGold);
}

void ItemVendorWindow::RemoveListeners() {
    // The binding is built afresh and has to equal the one added in AddListeners, so object and
    // method must stay the same in both.
    Op::GoldChanged -= engine::Bind(this, &ItemVendorWindow::DrawCurrentGold);
}

void ItemVendorWindow::DrawCurrentGold() {
    if (goldLabel) goldLabel->SetText(Int(Op::CurrentCharacter().GetGold()));
}

void ItemVendorWindow::Update() {
    // The scrolling panel was off for one frame, so that it clips the grid's new layout.
    if (!wantFixPanel) return;
    // Cleared first, so the panel is switched on once for each filter change and not on every
    // update.
    wantFixPanel = false;
    if (uipanel) uipanel->SetEnabled(true);
}

// Visibility is held in the widget's alpha alone: HidePreview sets 0 and ShowItemPreview sets 1.
bool ItemVendorWindow::previewShown() const {
    return widgetShowInfo && widgetShowInfo->alpha() > 0.0f;
}

void ItemVendorWindow::HidePreview() {
    if (widgetShowInfo) widgetShowInfo->SetAlpha(0.0f);
    // A hidden preview takes no touches either.
    if (SimpleTextButton* action = previewButton.get()) action->SetEnable(false);
}

const ItemContainer* ItemVendorWindow::ItemAt(int i) const {
    return i >= 0 && static_cast<size_t>(i) < shown_.size() ? &shown_[static_cast<size_t>(i)]
                                                            : nullptr;
}

void ItemVendorWindow::Warn(const std::string& text) {
    if (WarningPopUp* warning = PopUp<WarningPopUp>()) warning->Show(text);
}

void ItemVendorWindow::SetItemContainers(const std::vector<ItemContainer>& itemContainers,
                                         const std::string& nameWindow, bool priceSort,
                                         bool canAcrhSort) {
    const std::string who(WindowName(WindowEnum));
    engine::Log::Info("ItemVendorWindow.SetItemContainers(\"" + nameWindow +
                      "\": " + ItemIds(itemContainers) + (priceSort ? ", by price" : "") + ")");
    if (sortingWidget) sortingWidget->gameObject().SetActive(canAcrhSort);
    if (dumpSortingWidget) dumpSortingWidget->gameObject().SetActive(!canAcrhSort);
    if (windowLabel) windowLabel->SetText(nameWindow);

    // shown_ is the window's own copy, so later changes to the caller's list do not reach the
    // slots until the list is set again.
    shown_.clear();
    for (const ItemContainer& item : priceSort ? PriceSorted(itemContainers) : itemContainers) {
        if (item.MetaItem) {
            // Only items with a definition get in, which is why the UseVendorOnItem overrides can
            // read MetaItem without testing it.
            shown_.push_back(item);
        } else if (reportedMissing_.insert(item.MetaID()).second) {
            engine::Log::Error(who + ": no item " + Int(item.MetaID()) +
                               " is defined; it is left out");
        }
    }
    // A template without a grid gets its slots directly under the window.
    engine::Transform& cells = grid ? grid->transform() : transform();
    engine::UIScrollView* view = uIScrollView.get();
    slots_.Resize(shown_.size(), cells, transform(), prefabSlot, who.c_str(),
                  [view](MetaItemSlot& slot) { slot.SetScrollView(view); });
    // Cuts the list to the number of slots the pool really holds, so shown_[i] below is in range
    // and ItemAt(i) answers only for items that have a slot.
    shown_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        MetaItemSlot* slot = slots_.at(i);
        if (!slot) continue;
        slot->UploadItemContainer(shown_[i]);
        slot->Index = static_cast<int>(i);
        slot->SetCallbackValue(static_cast<int>(i));
        // A reused slot still carries the handler from the previous list; without the clear, one
        // press would select the item twice.
        slot->Pressed.Clear();
        slot->Pressed += engine::Bind(this, &ItemVendorWindow::DrawSelectedItem);
        slot->CantPress(false);
        // An earlier filter may have hidden this slot. A new list starts with every slot shown,
        // while currentItemArchType keeps its old value.
        slot->SetEnable(true);
    }
    if (grid) grid->Reposition();
    // The preview may describe an item that has moved or gone, and its button would still pass the
    // old index.
    HidePreview();
}

void ItemVendorWindow::ShowSortedInventory(int typeSorted) {
    currentItemArchType = static_cast<MetaItemArchType>(typeSorted);
    // The button of the filter in force cannot be pressed, which marks it as chosen.
    if (SimpleTextButton* all = stopSortedButton.get()) all->CantPress(typeSorted == kAllItems);
    for (size_t i = 0; i < sortingButtons.size(); ++i)
        if (SimpleTextButton* b = sortingButtons[i].get())
            b->CantPress(static_cast<int>(i) == typeSorted);
    // Hidden slots keep their index. With arch types 0, 2, 2 and filter 2, slot 0 is hidden while
    // slots 1 and 2 still report 1 and 2, matching shown_.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (MetaItemSlot* slot = slots_.at(i))
            slot->SetEnable(typeSorted == kAllItems ||
                            static_cast<int>(slot->MetaItemArchType) == typeSorted);
    if (grid) grid->Reposition();
    // Switched off here and back on by the next Update, which looks at wantFixPanel.
    if (uipanel) uipanel->SetEnabled(false);
    wantFixPanel = true;
    if (uIScrollView) uIScrollView->SpringTo(kSpringTarget, kSpringStrength);
}

void ItemVendorWindow::DrawSelectedItem(int ind) {
    MetaItemSlot* slot = SlotAt(ind);
    if (!slot) return;
    // This value is what UseVendorOnItem later receives as idList, so it has to be an index into
    // shown_.
    if (SimpleTextButton* action = previewButton.get()) action->SetCallbackValue(ind);
    ShowItemPreview(*slot, false);
}

void ItemVendorWindow::ShowItemPreview(MetaItemSlot& slot, bool addictionEnchant) {
    if (widgetShowInfo) widgetShowInfo->SetAlpha(1.0f);
    if (itemName) itemName->SetText(slot.Name);
    if (SimpleTextButton* action = previewButton.get()) {
        action->SetEnable(true);
        // Each preview binds the action again, so the previous binding is dropped first; otherwise
        // one press would act several times. UseVendorOnItem is virtual, so the derived window's
        // version runs.
        action->Pressed.Clear();
        action->Pressed += engine::Bind(this, &ItemVendorWindow::UseVendorOnItem);
    }
    if (!slot.ItemContainer) return;
    const ItemContainer& item = *slot.ItemContainer;
    if (previewSlot) {
        previewSlot->UploadItemContainer(item);
        previewSlot->CantPress(true);
    }
    // The texts name only some of the bonus indices, so every label is reset first and none keeps
    // the last item's value.
    for (const auto& bonus : statBonus)
        if (bonus) bonus->SetText("-");
    const ItemPreviewTexts texts = PreviewTexts(item, addictionEnchant);
    if (itemType) itemType->SetText(item.MetaItem ? item.MetaItem->TypeName : "");
    if (statName) statName->SetText(texts.statName);
    // Bonuses whose index has no label in the template are skipped.
    for (const auto& [index, text] : texts.bonuses)
        if (index >= 0 && static_cast<size_t>(index) < statBonus.size())
            if (engine::UILabel* bonus = statBonus[static_cast<size_t>(index)].get())
                bonus->SetText(text);
    if (infoModul) infoModul->SetsInfo(texts.column);
}

// The base has no trade of its own and just applies the current filter again.
void ItemVendorWindow::UseVendorOnItem(int) {
    ShowSortedInventory(static_cast<int>(currentItemArchType));
}

// ---- Buying ----

std::span<const TemplateCallback<BuyItemWindow>> BuyItemWindow::TemplateCallbacks() {
    // Static, because the returned span points into this array after the call has ended.
    static constexpr TemplateCallback<BuyItemWindow> rows[] = {{"SClose", &BuyItemWindow::SClose}};
    return rows;
}

void BuyItemWindow::ShowItemPreview(MetaItemSlot& slot, bool) {
    if (SimpleTextButton* action = previewButton.get(); action && slot.ItemContainer)
        action->SetText(BuyButtonText(PriceOf(*slot.ItemContainer)));
    ItemVendorWindow::ShowItemPreview(slot, false);
}

void BuyItemWindow::UseVendorOnItem(int idList) {
    const ItemContainer* offered = ItemAt(idList);
    if (!offered) return;
    // Copied, because shown_ can be refilled while the pop-up is open, which would leave the
    // pointer dangling.
    const ItemContainer item = *offered;
    const int price = PriceOf(item);
    const CharInfo& character = Op::CurrentCharacter();
    // Tests the price of a single piece, so a player who cannot afford even one sees no pop-up.
    if (!character.CanPay(price)) return Warn(kNotEnoughGold);
    engine::Ref<BuyItemWindow> self(this);
    if (item.MetaItem->MetaItemArchType == MetaItemArchType::Etc) {
        if (CountSelectionPopUp* count = PopUp<CountSelectionPopUp>())
            count->Show(BuyLimit(character.GetGold(), price), [self, item](int chosen) {
                // The window may be gone by the time the answer comes, so the reference is tested;
                // a count of zero buys nothing.
                if (BuyItemWindow* window = self.get(); window && chosen > 0)
                    window->Purchase(item, chosen);
            });
        return;
    }
    if (AcceptWindow* accept = PopUp<AcceptWindow>())
        accept->Show(
            BuyQuestion(item.MetaItem->Name, price),
            [self, item](bool yes) {
                if (BuyItemWindow* window = self.get(); window && yes) window->Purchase(item, 1);
            },
            "Buy");
}

void BuyItemWindow::Purchase(const ItemContainer& item, int count) {
    const int price = PriceOf(item);
    // The gold can have changed while the pop-up was open, so the whole sum is tested against the
    // current amount.
    if (PurchaseCost(count, price) > Op::CurrentCharacter().GetGold()) return Warn(kNotEnoughGold);
    if (Op::BuyItem(item.MetaID(), item.State, count, price))
        engine::Log::Info("BuyItemWindow: bought " + Int(count) + " of item " + Int(item.MetaID()) +
                          " for " + Int(PurchaseCost(count, price)) + " gold");
}

// ---- Selling ----

std::span<const TemplateCallback<SellItemsWindow>> SellItemsWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<SellItemsWindow> rows[] = {
        {"SClose", &SellItemsWindow::SClose}};
    return rows;
}

void SellItemsWindow::ShowInventory() {
    SetItemContainers(Op::CurrentCharacter().Inventory, kTitle, /*priceSort=*/false,
                      /*canAcrhSort=*/true);
}

UIWindow* SellItemsWindow::Open() {
    // The list must be in place before the base Open, which applies the filter to its slots.
    ShowInventory();
    return ItemVendorWindow::Open();
}

void SellItemsWindow::Unlock() {
    if (SimpleTextButton* action = previewButton.get()) action->CantPress(false);
}

void SellItemsWindow::ShowItemPreview(MetaItemSlot& slot, bool) {
    if (SimpleTextButton* action = previewButton.get(); action && slot.ItemContainer)
        action->SetText(SellButtonText(PriceOf(*slot.ItemContainer)));
    ItemVendorWindow::ShowItemPreview(slot, false);
}

void SellItemsWindow::UseVendorOnItem(int idList) {
    const ItemContainer* held = ItemAt(idList);
    if (!held) return;
    const ItemContainer item = *held;
    // Locked before a pop-up opens, so a second press cannot start another sale of the same item.
    // Unlock follows when no pop-up can be shown, when the player declines, and from Sale.
    if (SimpleTextButton* action = previewButton.get()) action->CantPress(true);
    engine::Ref<SellItemsWindow> self(this);
    if (item.MetaItem->MetaItemArchType == MetaItemArchType::Etc) {
        if (CountSelectionPopUp* count = PopUp<CountSelectionPopUp>())
            count->Show(item.Count, [self, uid = item.UID](int chosen) {
                if (SellItemsWindow* window = self.get()) window->Sale(uid, chosen);
            });
        else
            Unlock();
        return;
    }
    AcceptWindow* accept = PopUp<AcceptWindow>();
    if (!accept) return Unlock();
    accept->Show(
        SellQuestion(item.MetaItem->Name, PriceOf(item)),
        [self, uid = item.UID](bool yes) {
            SellItemsWindow* window = self.get();
            if (!window) return;
            if (yes)
                window->Sale(uid, 1);
            else
                window->Unlock();
        },
        "Sell");
}

void SellItemsWindow::Sale(const std::string& uid, int count) {
    const std::vector<ItemContainer>& inventory = Op::CurrentCharacter().Inventory;
    const auto it = std::find_if(inventory.begin(), inventory.end(),
                                 [&uid](const ItemContainer& i) { return i.UID == uid; });
    if (it == inventory.end()) {
        engine::Log::Warning("SellItemsWindow: item " + uid +
                             " is no longer held; nothing is sold");
        // The stack vanished while the pop-up was open, so the list is refilled to drop its slot.
        Unlock();
        ShowInventory();
        return;
    }
    // Price and id are read before SellItem, because selling may remove the stack from the
    // inventory and leave the iterator invalid.
    const int price = PriceOf(*it);
    const std::uint32_t id = it->MetaID();
    engine::Ref<SellItemsWindow> self(this);
    const bool sold = Op::SellItem(uid, count, SalePrice(price), [self] {
        if (SellItemsWindow* window = self.get()) window->Unlock();
    });
    // A refused sale unlocks at once; an accepted one leaves that to the callback.
    if (!sold)
        Unlock();
    else
        engine::Log::Info("SellItemsWindow: sold " + Int(count) + " of item " + Int(id) + " for " +
                          Int(SaleGold(count, price)) + " gold");
    ShowInventory();
    // Refilling has shown every slot again, so the player's filter is put back: with filter 1 in
    // force, the other arch types are hidden once more.
    ShowSortedInventory(static_cast<int>(currentItemArchType));
}

}  // namespace tharnvale
