#pragma once
// The item vendor windows (item_vendor_window.h: the shared base, buying and selling;
// enchant_item_window.h: the blacksmith's enchanting). Each is a scrolling grid of item
// slots (MetaItemSlot, made from the entry template "MetaItemSlot" and pooled), optional
// filter buttons by arch type, a preview of the selected item and one action button under it.
//
// SetItemContainers shows a list: slot i shows item i and reports i when pressed. With
// priceSort the list is shown cheapest first, equal prices in the order given; the list the
// caller handed over (the inventory, say) is never reordered. Items without a definition
// are left out, logged once by id. A filter hides the other arch types' slots (they stay
// under the grid, in order, out of its layout) and marks its own button; each opening starts
// with every item shown.
//
// BuyItemWindow buys one trader category for gold: one piece after a confirmation, or a
// stack chosen in the count pop-up (at most what the gold pays for). SellItemsWindow buys the
// inventory back at half the price a piece, the action button locked until the sale is
// stored. Both test the gold again when the player accepts ("Not enough gold" when it no
// longer covers the sum), and a purchase or sale stores gold and goods as one change.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_widget.h"
#include "game/data/model/item_container.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/meta_item_slot.h"
#include "game/ui/widgets/plus_minus_buttons.h"
#include "game/ui/widgets/pooled_entries.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class ItemVendorWindow : public UIWindow {
public:
    static constexpr engine::Vector3 kSpringTarget{0, 250, 0};
    static constexpr float kSpringStrength = 30.0f;
    static constexpr int kAllItems = -1;

    MetaItemArchType currentItemArchType = MetaItemArchType::All;
    engine::Ref<engine::UIWidget> dumpSortingWidget;
    engine::Ref<engine::UILabel> goldLabel;
    engine::Ref<engine::UIGrid> grid;
    engine::Ref<InfoModul> infoModul;
    engine::Ref<engine::UILabel> itemName;
    engine::Ref<engine::UILabel> itemType;
    std::string prefabSlot = "MetaItemSlot";
    engine::Ref<SimpleTextButton> previewButton;
    engine::Ref<MetaItemSlot> previewSlot;
    std::vector<engine::Ref<SimpleTextButton>> sortingButtons;
    engine::Ref<engine::UIWidget> sortingWidget;
    std::vector<engine::Ref<engine::UILabel>> statBonus;
    engine::Ref<engine::UILabel> statName;
    engine::Ref<SimpleTextButton> stopSortedButton;
    engine::Ref<engine::UIPanel> uipanel;
    engine::Ref<engine::UIScrollView> uIScrollView;
    bool wantFixPanel = false;
    engine::Ref<engine::UIWidget> widgetShowInfo;
    engine::Ref<engine::UILabel> windowLabel;

    void InitWindow() override;
    UIWindow* Open() override;
    void SetItemContainers(const std::vector<ItemContainer>& itemContainers,
                           const std::string& nameWindow, bool priceSort, bool canAcrhSort);
    void ShowSortedInventory(int typeSorted);
    void SClose() { Close(); }

    virtual void DrawSelectedItem(int ind);
    virtual void ShowItemPreview(MetaItemSlot& metaItemSlot, bool addictionEnchant);
    virtual void UseVendorOnItem(int idList);

    // The slots in use, slot i showing item i of the list last given.
    const PooledEntries<MetaItemSlot>& cashedSlotsVendor() const { return slots_; }
    const std::vector<ItemContainer>& shownItems() const { return shown_; }
    bool previewShown() const;

protected:
    void AddListeners() override;
    void RemoveListeners() override;
    void Update() override;
    void DrawCurrentGold();
    void HidePreview();
    // The item of slot i, or null outside the list.
    const ItemContainer* ItemAt(int i) const;
    MetaItemSlot* SlotAt(int i) const {
        return i < 0 ? nullptr : slots_.at(static_cast<size_t>(i));
    }
    static void Warn(const std::string& text);

private:
    PooledEntries<MetaItemSlot> slots_;
    std::vector<ItemContainer> shown_;
    std::set<std::uint32_t> reportedMissing_;
};

class BuyItemWindow final : public ItemVendorWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::BuyItemWindow;
    BuyItemWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<BuyItemWindow>> TemplateCallbacks();

    void ShowItemPreview(MetaItemSlot& metaItemSlot, bool addictionEnchant) override;
    void UseVendorOnItem(int idList) override;
    // Accepted: `count` pieces of `item`, if the gold still covers them.
    void Purchase(const ItemContainer& item, int count);
};

class SellItemsWindow final : public ItemVendorWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::SellItemsWindow;
    SellItemsWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<SellItemsWindow>> TemplateCallbacks();

    static constexpr const char* kTitle = "Sell Items";

    UIWindow* Open() override;
    void ShowItemPreview(MetaItemSlot& metaItemSlot, bool addictionEnchant) override;
    void UseVendorOnItem(int idList) override;
    // Accepted: `count` pieces of the stack with that UID, if it is still held.
    void Sale(const std::string& uid, int count);

private:
    void ShowInventory();
    void Unlock();
};

}  // namespace tharnvale
