#pragma once
// The inventory: the equipment slots, the inventory list with its family filters, a preview
// of the chosen item with its stats and bonuses, the buttons that equip or unequip it (two
// ring places, three weapon places, or one Equip / UnEquip button), and the gold.
//
// While open it follows the inventory and the gold; every change redraws everything and
// clears the preview. The list's slot widgets are pooled (PooledEntries) and named by index
// under the grid; a filter hides the entries of other families in place. Entries whose item
// has no definition are left out of the list and logged once by item id. The equip and
// unequip buttons do nothing while the player's character has its actions locked.
//
// The template decides how many equipment slots show (children of equipedSlots, widget i
// showing slot i); more than the thirteen slots a character has is an error naming the
// template, and the extra widgets stay empty.

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_widget.h"
#include "game/data/enums.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/meta_item_slot.h"
#include "game/ui/widgets/plus_minus_buttons.h"
#include "game/ui/widgets/pooled_entries.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class InventoryPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::InventoryPopUp;
    InventoryPopUp() { WindowEnum = kWindowEnum; }

    static constexpr int kEquipSlots = 13;
    static constexpr int kFamilies = 4;
    static constexpr int kStatBonuses = 8;
    static constexpr const char* kEntryTemplate = "MetaItemSlot";

    engine::Ref<SimpleTextButton> closeButton;
    int currentItemArchType = -1;
    std::vector<engine::Ref<MetaItemSlot>> equipedSlots;
    std::array<engine::Ref<SimpleTextButton>, 2> equipMultiRings;
    std::array<engine::Ref<SimpleTextButton>, 3> equipMultiSlots;
    engine::Ref<engine::UILabel> goldLabel;
    engine::Ref<engine::UIGrid> grid;
    engine::Ref<InfoModul> infoModul;
    bool inventory = false;
    engine::Ref<engine::UILabel> itemType;
    engine::Ref<engine::UILabel> previerwNameLabel;
    engine::Ref<SimpleTextButton> previewButton;
    engine::Ref<MetaItemSlot> previewSlot;
    engine::Ref<engine::UIWidget> previewWidget;
    std::vector<engine::Ref<SimpleTextButton>> sortingButtons;
    std::vector<engine::Ref<engine::UILabel>> statBonus;
    engine::Ref<engine::UILabel> statName;
    engine::Ref<SimpleTextButton> stopSortedButton;
    engine::Ref<engine::SceneObject> thirdWeaponSlots;
    engine::Ref<engine::SceneObject> twoRingSlots;
    engine::Ref<engine::UIScrollView> uIScrollView;

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;

    void InventoryChagned();
    void DrawCurrentGold();
    void UploadEquiped();
    void UploadInventory();
    void ShowSortedInventory(int typeSorted);
    void EnableSortButtons(int typeSorted);
    void PrepareCountSlots(int lenghtDiffrence);
    void SetSlotsData(const std::vector<ItemContainer>& list);
    void ShowInventoryPreview(int index);
    void ShowEquipedPreview(int slot);
    void ShowSlotPrevew(MetaItemSlot* slot, bool equiped);

    const PooledEntries<MetaItemSlot>& slots() const { return slots_; }
    // Grade names of a weapon's scaling: S 600 down to E 100; any other amount as its number.
    static std::string MultiplyerName(int amount);

protected:
    void AddListeners() override;
    void RemoveListeners() override;

private:
    void HidePreview();
    static bool Locked();

    PooledEntries<MetaItemSlot> slots_;
    std::set<std::uint32_t> undefinedLogged_;
    engine::Vector3 listTop_;
};

}  // namespace tharnvale
