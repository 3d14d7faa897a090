/*
 * Shows the character's equipment, inventory and gold, and lets the player inspect, equip and
 * unequip items. Once AddListeners has run, a change reported by the operator reaches
 * InventoryChagned, which refills both sets of slots and hides the preview. A press on a slot
 * carries its index to ShowInventoryPreview or ShowEquipedPreview, and both end in ShowSlotPrevew,
 * which fills the panel and wires the buttons for that item. Those buttons call the operator and
 * leave the slots alone; the screen follows from the reported change. InitWindow must run first,
 * since it finds the widgets and numbers the equipped slots.
 */
#include "game/ui/windows/inventory_popup.h"

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/core/transform.h"
#include "game/data/index_vocabulary.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/hud/hud_player.h"
#include "game/ui/windows/vendor_texts.h"

namespace tharnvale {

namespace {

using Op = PlayerEntityOperator;

std::string Number(long long n) {
    return engine::NumberText::FormatInt(n);
}

// Jewellery carrying this mark in ExcliseveAdditiveStats is treated as a ring. The value is exact
// in binary floating point, so it can be compared with ==.
constexpr float kRingMark = 8.0f;

}  // namespace

std::string InventoryPopUp::MultiplyerName(int amount) {
    return GradeName(amount);
}

bool InventoryPopUp::Locked() {
    IHudPlayer* player = IHudPlayer::Current();
    return player && player->CurrentlyEventsLocked();
}

void InventoryPopUp::InitWindow() {
    closeButton = Part<SimpleTextButton>("closeButton");
    if (closeButton) closeButton->Pressed += [this](int) { Close(); };
    goldLabel = Part<engine::UILabel>("goldLabel");
    uIScrollView = Part<engine::UIScrollView>("uIScrollView");
    grid = Part<engine::UIGrid>("uIScrollView/grid");
    // The starting position of the grid is saved here, because ShowSortedInventory springs the
    // view back to it.
    if (grid) listTop_ = grid->transform().localPosition();

    previewWidget = Part<engine::UIWidget>("previewWidget");
    previewSlot = Part<MetaItemSlot>("previewWidget/previewSlot");
    if (previewSlot) previewSlot->CantPress(true);
    previerwNameLabel = Part<engine::UILabel>("previewWidget/previerwNameLabel");
    itemType = Part<engine::UILabel>("previewWidget/itemType");
    infoModul = Part<InfoModul>("previewWidget/infoModul");
    statName = Part<engine::UILabel>("previewWidget/statName");
    statBonus.clear();
    for (int i = 0; i < kStatBonuses; ++i)
        statBonus.emplace_back(Part<engine::UILabel>("previewWidget/statBonus/" + Number(i)));
    previewButton = Part<SimpleTextButton>("previewWidget/previewButton");
    if (engine::SceneObject* o = PartObject("previewWidget/twoRingSlots")) twoRingSlots = o;
    if (engine::SceneObject* o = PartObject("previewWidget/thirdWeaponSlots")) thirdWeaponSlots = o;
    for (size_t i = 0; i < equipMultiRings.size(); ++i)
        equipMultiRings[i] = Part<SimpleTextButton>("previewWidget/twoRingSlots/" + Number(i));
    for (size_t i = 0; i < equipMultiSlots.size(); ++i)
        equipMultiSlots[i] = Part<SimpleTextButton>("previewWidget/thirdWeaponSlots/" + Number(i));

    stopSortedButton = Part<SimpleTextButton>("stopSortedButton");
    if (stopSortedButton) {
        stopSortedButton->SetCallbackValue(-1);
        stopSortedButton->Pressed += engine::Bind(this, &InventoryPopUp::ShowSortedInventory);
    }
    sortingButtons.clear();
    for (int i = 0; i < kFamilies; ++i) {
        // A missing button still takes a place in the vector, so that index i goes on meaning
        // family i in EnableSortButtons.
        sortingButtons.emplace_back(Part<SimpleTextButton>("sortingButtons/" + Number(i)));
        if (SimpleTextButton* b = sortingButtons.back().get()) {
            b->SetCallbackValue(i);
            b->Pressed += engine::Bind(this, &InventoryPopUp::ShowSortedInventory);
        }
    }

    equipedSlots.clear();
    if (engine::SceneObject* group = PartObject("equipedSlots")) {
        const engine::Transform& t = group->transform();
        // Children without a MetaItemSlot are skipped and take no number. The slots found are
        // numbered in child order, and that number is the place in Equiped, so their order in the
        // template matters.
        for (size_t i = 0; i < t.childCount(); ++i)
            if (MetaItemSlot* slot = t.GetChild(i).gameObject().GetComponent<MetaItemSlot>())
                equipedSlots.emplace_back(slot);
        if (equipedSlots.size() > static_cast<size_t>(kEquipSlots))
            engine::Log::Error("InventoryPopUp: the template has " + Number(equipedSlots.size()) +
                               " equipped slots, more than the " + Number(kEquipSlots) +
                               " a character has; the others stay empty");
    }
    for (size_t i = 0; i < equipedSlots.size(); ++i) {
        MetaItemSlot* slot = equipedSlots[i].get();
        slot->SetCallbackValue(static_cast<int>(i));
        slot->Index = static_cast<int>(i);
        slot->Pressed += engine::Bind(this, &InventoryPopUp::ShowEquipedPreview);
    }
    UIWindow::InitWindow();
}

void InventoryPopUp::AddListeners() {
    Op::InventoryChanged.Subscribe(engine::Bind(this, &InventoryPopUp::InventoryChagned));
    Op::GoldChanged.Subscribe(engine::Bind(this, &InventoryPopUp::DrawCurrentGold));
}

void InventoryPopUp::RemoveListeners() {
    Op::InventoryChanged.Unsubscribe(engine::Bind(this, &InventoryPopUp::InventoryChagned));
    Op::GoldChanged.Unsubscribe(engine::Bind(this, &InventoryPopUp::DrawCurrentGold));
}

UIWindow* InventoryPopUp::Open() {
    if (isOpen()) return this;
    HidePreview();
    UIWindow* opened = UIWindow::Open();
    InventoryChagned();
    DrawCurrentGold();
    PlaySound("popup");
    return opened;
}

UIWindow* InventoryPopUp::Close() {
    return UIWindow::Close();
}

void InventoryPopUp::InventoryChagned() {
    UploadEquiped();
    UploadInventory();
    // The previewed slot may now hold another item or none, so the preview is dropped rather than
    // left showing the old one.
    HidePreview();
}

void InventoryPopUp::DrawCurrentGold() {
    if (engine::UILabel* label = goldLabel.get())
        label->SetText(Number(Op::CurrentCharacter().GetGold()));
}

void InventoryPopUp::UploadEquiped() {
    const auto& equiped = Op::CurrentCharacter().Equiped;
    for (size_t i = 0; i < equipedSlots.size(); ++i) {
        MetaItemSlot* slot = equipedSlots[i].get();
        // Places beyond the end of Equiped are handled like empty ones and like items without a
        // definition: an empty picture and a locked slot. ItemContainer is reset there, since
        // ShowSlotPrevew would otherwise find a former item.
        const std::optional<ItemContainer>* item = i < equiped.size() ? &equiped[i] : nullptr;
        if (item && *item && (*item)->MetaItem) {
            slot->UploadItemContainer(**item);
            slot->CantPress(false);
        } else {
            slot->ItemContainer.reset();
            slot->SetSprite(slot->EmptySlotMetaItemType, "Common");
            slot->SetCount(0);
            slot->SetState(0);
            slot->CantPress(true);
        }
    }
}

void InventoryPopUp::UploadInventory() {
    std::vector<ItemContainer> shown;
    for (const ItemContainer& item : Op::CurrentCharacter().Inventory) {
        if (item.MetaItem) {
            shown.push_back(item);
        } else if (undefinedLogged_.insert(item.MetaID()).second) {
            // The insertion reports whether the id is new, so an undefined id is logged once,
            // however often the list is refilled.
            engine::Log::Warning("InventoryPopUp: item " + Number(item.MetaID()) +
                                 " has no definition; it is left out of the list");
        }
    }
    // The difference may be negative: 12 items against 9 slots give 3, and 5 against 9 give -4.
    // Both sizes are cast to int first, as an unsigned subtraction would wrap.
    PrepareCountSlots(static_cast<int>(shown.size()) - static_cast<int>(slots_.size()));
    SetSlotsData(shown);
    // SetSlotsData enables the slots it fills, so the chosen filter has to be applied again
    // afterwards.
    ShowSortedInventory(currentItemArchType);
}

void InventoryPopUp::PrepareCountSlots(int difference) {
    engine::Transform& under = grid ? grid->transform() : transform();
    slots_.Change(difference, under, transform(), kEntryTemplate, "InventoryPopUp",
                  [this](MetaItemSlot& slot) { slot.SetScrollView(uIScrollView.get()); });
}

void InventoryPopUp::SetSlotsData(const std::vector<ItemContainer>& list) {
    for (size_t i = 0; i < slots_.size() && i < list.size(); ++i) {
        MetaItemSlot* slot = slots_.at(i);
        if (!slot) continue;
        // The index counts the shown items, not the places in Inventory: with the second of three
        // items undefined, the third gets index 1.
        slot->SetCallbackValue(static_cast<int>(i));
        slot->Index = static_cast<int>(i);
        slot->UploadItemContainer(list[i]);
        slot->SetEnable(true);
        slot->CantPress(false);
        // Slots are reused between refills; without the clearing, a slot filled three times would
        // run the preview three times per press.
        slot->Pressed.Clear();
        slot->Pressed += engine::Bind(this, &InventoryPopUp::ShowInventoryPreview);
    }
}

void InventoryPopUp::ShowSortedInventory(int type) {
    currentItemArchType = type;
    EnableSortButtons(type);
    // Slots outside the family are disabled but stay in slots_, so the indexes used by
    // ShowInventoryPreview do not shift.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (MetaItemSlot* slot = slots_.at(i))
            slot->SetEnable(type == -1 || static_cast<int>(slot->MetaItemArchType) == type);
    if (engine::UIGrid* g = grid.get()) {
        g->Reposition();
        if (engine::UIScrollView* view = uIScrollView.get()) view->SpringTo(listTop_, 30.0f);
    }
}

void InventoryPopUp::EnableSortButtons(int type) {
    // The filter in force has its button locked. For -1 no family button matches, and the one that
    // shows the whole list is locked instead.
    for (size_t i = 0; i < sortingButtons.size(); ++i)
        if (SimpleTextButton* b = sortingButtons[i].get())
            b->CantPress(static_cast<int>(i) == type);
    if (SimpleTextButton* all = stopSortedButton.get()) all->CantPress(type == -1);
}

void InventoryPopUp::ShowInventoryPreview(int index) {
    ShowSlotPrevew(index >= 0 ? slots_.at(static_cast<size_t>(index)) : nullptr, false);
}

void InventoryPopUp::ShowEquipedPreview(int slot) {
    MetaItemSlot* widget = slot >= 0 && static_cast<size_t>(slot) < equipedSlots.size()
                               ? equipedSlots[static_cast<size_t>(slot)].get()
                               : nullptr;
    ShowSlotPrevew(widget, true);
}

void InventoryPopUp::HidePreview() {
    ShowSlotPrevew(nullptr, false);
}

void InventoryPopUp::ShowSlotPrevew(MetaItemSlot* slot, bool equiped) {
    engine::UIWidget* preview = previewWidget.get();
    // A null slot, an empty one and an item without a definition mean no preview; HidePreview
    // relies on the first. The panel is made transparent, and the buttons are switched off as well
    // so that they cannot be pressed unseen.
    if (!slot || !slot->ItemContainer || !slot->ItemContainer->MetaItem) {
        if (preview) preview->SetAlpha(0.0f);
        if (previewButton) previewButton->SetEnable(false);
        if (twoRingSlots) twoRingSlots->SetActive(false);
        if (thirdWeaponSlots) thirdWeaponSlots->SetActive(false);
        return;
    }
    if (preview) preview->SetAlpha(1.0f);
    inventory = !equiped;
    const ItemContainer item = *slot->ItemContainer;
    const MetaItemObject& def = *item.MetaItem;
    const MetaItemArchType family = def.MetaItemArchType;
    if (SimpleTextButton* b = previewButton.get()) {
        // The action of the previous item goes first; otherwise one press would also run what was
        // wired for the item shown before.
        b->Pressed.Clear();
        b->SetEnable(false);
    }
    if (twoRingSlots) twoRingSlots->SetActive(false);
    if (thirdWeaponSlots) thirdWeaponSlots->SetActive(false);
    const auto showPreviewButton = [this](const char* text, engine::Action<> act) {
        SimpleTextButton* b = previewButton.get();
        if (!b) return;
        b->SetEnable(true);
        b->SetText(text);
        b->CantPress(false);
        b->Pressed += [act](int) {
            // The lock is tested at the press, as it may have changed since the preview was drawn.
            if (!Locked()) act();
        };
    };
    if (!equiped) {
        if (family == MetaItemArchType::Weapon) {
            if (thirdWeaponSlots) thirdWeaponSlots->SetActive(true);
            for (size_t i = 0; i < equipMultiSlots.size(); ++i)
                if (SimpleTextButton* b = equipMultiSlots[i].get()) {
                    b->Pressed.Clear();
                    b->CantPress(false);
                    // The buttons map to consecutive places: button 0 to FirstWeapon, button 1 to
                    // FirstWeapon + 1.
                    const int place = EquipSlot::FirstWeapon + static_cast<int>(i);
                    b->Pressed += [item, place](int) {
                        if (!Locked()) Op::SetWeaponToSlot(item, place);
                    };
                }
        } else if (family == MetaItemArchType::Jewerly && def.ExcliseveAdditiveStats == kRingMark) {
            if (twoRingSlots) twoRingSlots->SetActive(true);
            for (size_t i = 0; i < equipMultiRings.size(); ++i)
                if (SimpleTextButton* b = equipMultiRings[i].get()) {
                    b->Pressed.Clear();
                    b->CantPress(false);
                    // Rings start one place after FirstJewellery: button 0 gives FirstJewellery +
                    // 1 and button 1 gives FirstJewellery + 2.
                    const int place = EquipSlot::FirstJewellery + 1 + static_cast<int>(i);
                    b->Pressed += [item, place](int) {
                        if (!Locked()) Op::SetJewerly(item, place);
                    };
                }
        } else if (family != MetaItemArchType::Etc) {
            // Armour, and jewellery that is no ring, offer no choice of place, so the operator is
            // given just the item. An Etc item gets no button.
            showPreviewButton("Equip", [item] { Op::SetItem(item, true); });
        }
    } else if (family != MetaItemArchType::Etc) {
        // Unequipping goes by place, which is the index InitWindow gave the slot.
        const int place = slot->Index;
        showPreviewButton("UnEquip", [place] { Op::UnequipItem(place); });
    }

    if (MetaItemSlot* shown = previewSlot.get()) {
        shown->SetSprite(slot->GetIcon(), slot->GetAtlas());
        shown->SetState(item.State);
    }
    if (engine::UILabel* label = previerwNameLabel.get()) label->SetText(def.Name);
    // Just the characteristics the item lists are written below, so the labels are reset first to
    // remove the previous item's bonuses.
    for (auto& label : statBonus)
        if (label) label->SetText("-");
    if (engine::UILabel* label = itemType.get()) label->SetText(def.MetaItemType);

    // An Etc item keeps these defaults, its count and two zeros; for the other families the three
    // are replaced by stats taken at the item's State.
    int values[3] = {item.Count, 0, 0};
    std::vector<std::string> rows;
    if (family != MetaItemArchType::Etc) {
        const ItemStats stats = def.GetStats(item.State);
        values[0] = stats.Value(ItemStats::BasePair, 0);
        values[1] = stats.Value(ItemStats::BasePair, 1);
        values[2] = stats.Value(ItemStats::AdditiveValues, 0);
        const auto& indices = stats[ItemStats::Characteristics];
        for (size_t i = 0; i < indices.size(); ++i) {
            const int c = indices[i];
            // Characteristics and Amounts run in parallel: for armour, indexes {2, 0} with amounts
            // {5, 3} put 5 in label 2 and 3 in label 0. An index outside the labels, or one whose
            // label the template lacks, is skipped.
            if (c < 0 || c >= static_cast<int>(statBonus.size()) ||
                !statBonus[static_cast<size_t>(c)])
                continue;
            const int amount = stats.Value(ItemStats::Amounts, i);
            statBonus[static_cast<size_t>(c)]->SetText(
                family == MetaItemArchType::Weapon ? MultiplyerName(amount) : Number(amount));
        }
    }
    const char* heading = "No bonuses";
    switch (family) {
        case MetaItemArchType::Weapon:
            heading = "Multiplyer Characteristics";
            rows = {"Physical Damage ", "Magical Damage ", "Disbalance"};
            break;
        case MetaItemArchType::Armor:
        case MetaItemArchType::Jewerly:
            heading = "Bonus Characteristics";
            rows = {"Physical Defence", "Magical Defence", "Balance"};
            break;
        default:
            rows = {"Count", "-", "-"};
            break;
    }
    if (engine::UILabel* label = statName.get()) label->SetText(heading);
    // The info panel gets seven strings in a fixed order: three names, three values, the
    // description. An Etc item with a count of 5 gives Count, -, -, 5, 0, 0 and its text.
    for (int v : values) rows.push_back(Number(v));
    rows.push_back(def.Description);
    if (InfoModul* info = infoModul.get()) info->SetsInfo(rows);
}

}  // namespace tharnvale
