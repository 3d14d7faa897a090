#pragma once
// An item slot: a sprite button that shows one item instance, its icon from the item's
// definition, its stack count (none below 2) and its enchant level ("+3"; none for 0). The
// inventory, loot and shop lists and the equipment slots are made of these.
//
// The slot keeps a copy of the instance and the definition's texts, so that the window that
// owns it can read back what an entry shows without going to the storage again. An instance
// without a definition shows an empty icon and no texts.

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui_drag_scroll_view.h"
#include "engine/ui/ui_label.h"
#include "game/data/enums.h"
#include "game/data/model/item_container.h"
#include "game/ui/widgets/simple_text_button.h"

namespace engine {
class UIScrollView;
}

namespace tharnvale {

class MetaItemSlot : public SimpleSpriteButton {
public:
    engine::Ref<engine::UILabel> countOfItem;  // optional
    std::string Description;
    // The sprite an empty equipment slot shows (from the manager's default atlas).
    std::string EmptySlotMetaItemType;
    int Index = 0;
    std::optional<tharnvale::ItemContainer> ItemContainer;
    tharnvale::MetaItemArchType MetaItemArchType = MetaItemArchType::Weapon;
    std::string MetaItemType;
    std::string Name;
    engine::Ref<engine::UILabel> stateOfItem;
    engine::Ref<engine::UIDragScrollView> uIDragScrollView;

    void UploadItemContainer(const tharnvale::ItemContainer& item);
    // Empty for counts below 2, else the count.
    void SetCount(int count);
    // Empty for state 0, else "+" and the state.
    void SetState(int state);
    void SetScrollView(engine::UIScrollView* view);

    static std::string CountText(int count);
    static std::string StateText(int state);

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
