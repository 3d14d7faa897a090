/*
 * Tests one item slot on its own and the pool that keeps such slots for reuse. The slot is built
 * from its engine template and filled with items made by hand, with their own definition. The pool
 * test moves slots between a visible grid and a second parent that holds the spare ones, and
 * follows them by pointer to see which come back and where.
 */
#include <gmock/gmock.h>

#include <memory>

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_templates.h"
#include "game/data/model/meta_item.h"
#include "game/ui/widgets/meta_item_slot.h"
#include "game/ui/widgets/pooled_entries.h"
#include "ui_fixture.h"

namespace tharnvale::testing {
namespace {

class ItemSlotTest : public UIManagerTest {
protected:
    // Returns null when the template cannot be built or has no MetaItemSlot, so callers have to
    // check before use.
    MetaItemSlot* BuildSlot() {
        engine::SceneObject* made =
            engine.System<engine::UITemplates>().Build("MetaItemSlot", &ui->transform(), {});
        return made ? made->GetComponent<MetaItemSlot>() : nullptr;
    }
    // With defined set to false the container keeps its count and level but gets no MetaItem, as
    // for an item whose definition is missing.
    static ItemContainer Item(int count, int state, bool defined = true) {
        ItemContainer item;
        if (defined) {
            auto def = std::make_shared<MetaJewerlyObject>(41002);
            def->Name = "Iron ring";
            def->Description = "A plain ring";
            def->MetaItemType = "Ring";
            def->MetaItemArchType = MetaItemArchType::Jewerly;
            def->IconAtlas = "Jewellery";
            def->IconName = "Ironring";
            item.MetaItem = def;
        }
        item.Count = count;
        item.State = state;
        return item;
    }
};

struct SlotCase {
    int count;
    int state;
    const char* countText;
    const char* stateText;
};

TEST_F(ItemSlotTest, ShowsTheItemsIconCountAndEnchantFromItsTemplate) {
    // A count is written from 2 upward, and a level from 1 upward with a plus sign. One slot takes
    // the cases in turn, so the last one also shows that the 14 from the case before is wiped.
    const SlotCase cases[] = {
        {1, 0, "", ""}, {2, 0, "2", ""}, {14, 3, "14", "+3"}, {0, 1, "", "+1"}};
    MetaItemSlot* slot = BuildSlot();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->countOfItem && slot->stateOfItem && slot->uISprite && slot->uIDragScrollView);
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.state));
        slot->UploadItemContainer(Item(c.count, c.state));
        EXPECT_EQ(slot->countOfItem->text(), c.countText);
        EXPECT_EQ(slot->stateOfItem->text(), c.stateText);
        EXPECT_EQ(slot->GetAtlas(), "Jewellery");
        EXPECT_EQ(slot->GetIcon(), "Ironring");
        EXPECT_EQ(slot->Name, "Iron ring");
        EXPECT_EQ(slot->MetaItemType, "Ring");
        EXPECT_EQ(slot->MetaItemArchType, MetaItemArchType::Jewerly);
        ASSERT_TRUE(slot->ItemContainer);
        EXPECT_EQ(slot->ItemContainer->Count, c.count);
    }
    // An instance without a definition leaves nothing of the last one behind.
    slot->UploadItemContainer(Item(5, 0, false));
    EXPECT_EQ(slot->GetIcon(), "");
    EXPECT_EQ(slot->Name, "");
    EXPECT_EQ(slot->countOfItem->text(), "5");
}

TEST_F(ItemSlotTest, PooledEntriesGrowShrinkAndComeBackFrontFirstNamedByIndex) {
    engine::Transform& grid = engine.CreateObject("Grid").transform();
    engine::Transform& owner = engine.CreateObject("Owner").transform();
    grid.SetParent(&ui->transform(), false);
    owner.SetParent(&ui->transform(), false);
    PooledEntries<MetaItemSlot> list;
    int made = 0;
    // Runs for newly built slots and not for reused ones, which is why made is still 3 after the
    // list has gone from 3 to 1 and back.
    const auto count = [&](MetaItemSlot&) { ++made; };
    list.Change(3, grid, owner, "MetaItemSlot", "Test", count);
    ASSERT_EQ(list.size(), 3u);
    MetaItemSlot* second = list.at(1);
    MetaItemSlot* third = list.at(2);
    // Change takes a difference and Resize a total: 3 - 2 leaves 1, and Resize(3) then adds 2.
    list.Change(-2, grid, owner, "MetaItemSlot", "Test", count);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(third->gameObject().activeSelf());
    EXPECT_EQ(third->transform().parent(), &owner);
    // Back from the pool in the order they left: the former last first.
    list.Resize(3, grid, owner, "MetaItemSlot", "Test", count);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(list.at(1), third);
    EXPECT_EQ(list.at(2), second);
    // The third slot now stands at index 1, so its object has to be renamed to match.
    EXPECT_EQ(grid.Find("1"), &third->transform());
    EXPECT_TRUE(third->gameObject().activeSelf());
    // A template that makes no slot: one error naming both, the list stays as it is.
    list.Change(1, grid, owner, "ListActionButton", "Test", count);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Test: entry template 'ListActionButton' makes no entry"));
}

}  // namespace
}  // namespace tharnvale::testing
