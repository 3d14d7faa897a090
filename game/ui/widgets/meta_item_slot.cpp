/*
 * Fills a slot from an item instance: UploadItemContainer copies the instance and its definition's
 * texts, then passes icon, count and level on to the widgets that are set.
 */
#include "game/ui/widgets/meta_item_slot.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/ui/ui_scroll_view.h"

namespace tharnvale {

std::string MetaItemSlot::CountText(int count) {
    // A count of 1 gives no text, 5 gives "5".
    return count < 2 ? std::string{} : std::to_string(count);
}

std::string MetaItemSlot::StateText(int state) {
    return state == 0 ? std::string{} : "+" + std::to_string(state);
}

void MetaItemSlot::UploadItemContainer(const tharnvale::ItemContainer& item) {
    ItemContainer = item;
    if (const MetaItemObject* def = item.MetaItem.get()) {
        Name = def->Name;
        Description = def->Description;
        MetaItemType = def->MetaItemType;
        MetaItemArchType = def->MetaItemArchType;
        SetSprite(def->IconName, def->IconAtlas);
    } else {
        // The slot may have shown another item before, so that item's texts must be cleared here.
        Name.clear();
        Description.clear();
        MetaItemType.clear();
        // With no atlas given, SetSprite keeps the current one and only empties the sprite name.
        SetSprite("");
    }
    SetCount(item.Count);
    SetState(item.State);
}

void MetaItemSlot::SetCount(int count) {
    if (engine::UILabel* label = countOfItem.get()) label->SetText(CountText(count));
}

void MetaItemSlot::SetState(int state) {
    if (engine::UILabel* label = stateOfItem.get()) label->SetText(StateText(state));
}

void MetaItemSlot::SetScrollView(engine::UIScrollView* view) {
    if (engine::UIDragScrollView* drag = uIDragScrollView.get()) drag->SetScrollView(view);
}

void MetaItemSlot::VisitFields(engine::FieldVisitor& v) {
    // The base visits its own fields first; the item copy is not visited, as UploadItemContainer
    // fills it.
    SimpleSpriteButton::VisitFields(v);
    v("countOfItem", countOfItem);
    v("EmptySlotMetaItemType", EmptySlotMetaItemType);
    v("Index", Index);
    v("stateOfItem", stateOfItem);
    v("uIDragScrollView", uIDragScrollView);
}

ENGINE_COMPONENT(MetaItemSlot);

}  // namespace tharnvale
