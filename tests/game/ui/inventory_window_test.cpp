/*
 * Tests the inventory popup and the loot preview through their widget trees. The inventory tests
 * put items into the shared PlayerEntity::CurrentCharacter, open the popup, drive it by its
 * buttons or methods, and read the result back by widget path. The popup redraws when
 * Op::InventoryChanged is raised, so a test that edits the Inventory vector directly raises that
 * event itself. The loot test hands its items straight to the popup and counts how often the
 * pick-up callback runs.
 */
#include <gmock/gmock.h>

#include "game/ui/windows/inventory_popup.h"
#include "game/ui/windows/loot_preview.h"
#include "player_windows_fixture.h"

namespace tharnvale::testing {
namespace {

using Op = PlayerEntityOperator;

// A HUD whose lock a test can flip; the other answers are fixed values. The accessors that return
// e share one event, so raising it would reach the listeners of all of them, while gold has its
// own because it carries an int.
class LockedHud final : public IHudPlayer {
public:
    bool locked = true;
    std::vector<int> AttunedSpells() override { return {}; }
    std::optional<HudIcon> SpellIcon(int) override { return std::nullopt; }
    void ExecuteSpell(int) override {}
    int CWSlot() override { return 10; }
    std::optional<HudIcon> CurrentWeaponIcon() override { return std::nullopt; }
    int Level() override { return 1; }
    float percentExp() override { return 0; }
    int FreePoints() override { return 0; }
    bool CanBlockShield() override { return false; }
    int CheckConsume(unsigned) override { return 0; }
    void PayConsumeItem(unsigned, int) override {}
    bool CurrentlyEventsLocked() override { return locked; }
    void ExecuteHealing() override {}
    engine::Event<>& InventoryChanged() override { return e; }
    engine::Event<>& SpellsAttuned() override { return e; }
    engine::Event<>& CurrentWeaponChanged() override { return e; }
    engine::Event<int>& GoldChangedVal() override { return ei; }
    engine::Event<>& LevelChanged() override { return e; }
    engine::Event<>& ExpChanged() override { return e; }
    engine::Event<>& StatsUpdated() override { return e; }
    engine::Event<> e;
    engine::Event<int> ei;
};

class InventoryWindowTest : public PlayerWindowsTest {
protected:
    // Returns the popup without storing it, so a test has to assign the result to window before it
    // calls Preview or PreviewShows, which dereference that member.
    InventoryPopUp* Open() { return ui->ShowPopUp<InventoryPopUp>(); }
    std::string Preview(const char* path) {
        return Text(*window, std::string("previewWidget/") + path);
    }
    bool PreviewShows(const char* path) {
        return Active(*window, std::string("previewWidget/") + path);
    }
    InventoryPopUp* window = nullptr;
};

// One item to give and what its preview must then show. Give takes state as the enchant level and
// count as the stack size, so the herb with 4 is a stack of four.
struct FamilyCase {
    std::uint32_t id;
    int state;
    int count;
    const char* heading;
    // Indexed by the child names 0 to 6 under infoModul. Rows 0 to 2 are captions, 3 to 5 the
    // matching values and 6 the description: for the herb, row 0 is Count and row 3 is 4. A null
    // entry is not checked.
    const char* rows[7];
    std::vector<std::pair<int, const char*>> bonuses;  // statBonus label -> text
    const char* button;                                // nullptr: no Equip button
    bool rings;
    bool weapons;
};

TEST_F(InventoryWindowTest, PreviewsEachFamilyWithItsRowsHeadingGradesAndButtons) {
    const FamilyCase cases[] = {
        {PlayerItem::Sword,
         0,
         1,
         "Multiplyer Characteristics",
         {"Physical Damage ", "Magical Damage ", "Disbalance", "20", "10", "0", "No Description"},
         {{0, "S"}, {1, "250"}, {5, "E"}, {3, "-"}},
         nullptr,
         false,
         true},
        // Enchant levels raise the base values the rows show.
        {PlayerItem::Helm,
         2,
         1,
         "Bonus Characteristics",
         {"Physical Defence", "Magical Defence", "Balance", nullptr, nullptr, "0",
          "No Description"},
         {{3, "2"}, {0, "-"}},
         "Equip",
         false,
         false},
        {PlayerItem::Ring,
         0,
         1,
         "Bonus Characteristics",
         {"Physical Defence", "Magical Defence", "Balance", "0", "0", "0", "No Description"},
         {{0, "1"}},
         nullptr,
         true,
         false},
        {PlayerItem::Necklace,
         0,
         1,
         "Bonus Characteristics",
         {"Physical Defence", "Magical Defence", "Balance", "0", "0", "0", "No Description"},
         {},
         "Equip",
         false,
         false},
        {PlayerItem::Herb,
         0,
         4,
         "No bonuses",
         {"Count", "-", "-", "4", "0", "0", "Heals"},
         {},
         nullptr,
         false,
         false},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Makes the given item entry 0, the index passed to ShowInventoryPreview below.
        PlayerEntity::CurrentCharacter.Inventory.clear();
        Give(c.id, c.state, c.count);
        window = Open();
        ASSERT_NE(window, nullptr);
        window->ShowInventoryPreview(0);
        EXPECT_EQ(Preview("statName"), c.heading);
        // The helm leaves rows 3 and 4 null because its level raises them. The loop skips these,
        // and the next test compares a raised value with a plain helm's.
        for (int i = 0; i < 7; ++i)
            if (c.rows[i]) {
                EXPECT_EQ(Preview(("infoModul/" + std::to_string(i)).c_str()), c.rows[i]);
            }
        for (const auto& [label, text] : c.bonuses)
            EXPECT_EQ(Preview(("statBonus/" + std::to_string(label)).c_str()), text);
        EXPECT_EQ(PreviewShows("previewButton"), c.button != nullptr);
        if (c.button) {
            EXPECT_EQ(Preview("previewButton/Label"), c.button);
        }
        EXPECT_EQ(PreviewShows("twoRingSlots"), c.rings);
        EXPECT_EQ(PreviewShows("thirdWeaponSlots"), c.weapons);
        window->Close();
    }
}

// The two helms differ in level alone, so a difference in row 3, the physical defence value, must
// come from the enchant. The test asks that the value changes, not by how much.
TEST_F(InventoryWindowTest, AnEnchantedItemShowsItsLevelAndItsRaisedBase) {
    Give(PlayerItem::Helm, 0);
    Give(PlayerItem::Helm, 3);
    window = Open();
    window->ShowInventoryPreview(0);
    const std::string plain = Preview("infoModul/3");
    window->ShowInventoryPreview(1);
    EXPECT_NE(Preview("infoModul/3"), plain);
    EXPECT_EQ(Preview("previewSlot/State"), "+3");
    EXPECT_EQ(Text(*window, "uIScrollView/grid/1/State"), "+3");
}

// Slot 8 holds the ring and slot 7 stays empty, so one can be pressed and the other cannot.
// Pressing slot 8 previews the worn ring with an UnEquip button in place of the choice between two
// ring slots.
TEST_F(InventoryWindowTest, AnEquippedItemOffersUnEquipAndTheButtonTakesItOff) {
    const ItemContainer ring = Give(PlayerItem::Ring);
    Op::SetJewerly(ring, 8);
    window = Open();
    EXPECT_FALSE(window->equipedSlots[7]->pressable());
    ASSERT_TRUE(window->equipedSlots[8]->pressable());
    Press(window->equipedSlots[8].get());
    EXPECT_EQ(Preview("previewButton/Label"), "UnEquip");
    EXPECT_FALSE(PreviewShows("twoRingSlots"));
    Press(window->previewButton.get());
    EXPECT_FALSE(PlayerEntity::CurrentCharacter.Equiped[8]);
    // The change redrew the window and cleared the preview.
    EXPECT_EQ(window->slots().size(), 1u);
    EXPECT_FLOAT_EQ(window->previewWidget->alpha(), 0.0f);
}

// Presses the same button twice with the lock as the one difference, so the first press failing to
// equip can be put down to the lock. Button 1 of equipMultiRings fills Equiped[9].
TEST_F(InventoryWindowTest, WhileTheCharacterIsLockedTheButtonsDoNothing) {
    LockedHud hud;
    IHudPlayer::Set(&hud);
    Give(PlayerItem::Ring);
    window = Open();
    window->ShowInventoryPreview(0);
    Press(window->equipMultiRings[1].get());
    EXPECT_FALSE(PlayerEntity::CurrentCharacter.Equiped[9]);
    hud.locked = false;
    Press(window->equipMultiRings[1].get());
    ASSERT_TRUE(PlayerEntity::CurrentCharacter.Equiped[9]);
    EXPECT_EQ(PlayerEntity::CurrentCharacter.Equiped[9]->MetaID(), PlayerItem::Ring);
}

// The items are given in family order, so grid entry i belongs to family i: after sorting button 2
// is pressed, entry 2, the ring, is active and the other three are not.
TEST_F(InventoryWindowTest, FiltersShowOneFamilyAndMarkTheirButton) {
    for (std::uint32_t id :
         {PlayerItem::Sword, PlayerItem::Helm, PlayerItem::Ring, PlayerItem::Herb})
        Give(id);
    window = Open();
    // -1 stands for no filter, and with nothing to stop the stop button cannot be pressed.
    EXPECT_EQ(window->currentItemArchType, -1);
    EXPECT_FALSE(window->stopSortedButton->pressable());
    for (int family = 0; family < 4; ++family) {
        SCOPED_TRACE(family);
        Press(window->sortingButtons[static_cast<size_t>(family)].get());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Active(*window, "uIScrollView/grid/" + std::to_string(i)), i == family);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(window->sortingButtons[static_cast<size_t>(b)]->pressable(), b != family);
        EXPECT_TRUE(window->stopSortedButton->pressable());
    }
    // The filter holds through a redraw and a reopening.
    window->Close();
    window = Open();
    EXPECT_EQ(window->currentItemArchType, 3);
    EXPECT_FALSE(Active(*window, "uIScrollView/grid/0"));
}

// Follows the list from 5 entries to 2 and up to 6. Shrinking moves 3 slots to spare; the 4 new
// helms then take those 3 and one newly built slot.
TEST_F(InventoryWindowTest, SlotsArePooledAsTheListShrinksAndGrows) {
    for (int i = 0; i < 5; ++i) Give(PlayerItem::Herb, 0, i + 1);
    window = Open();
    ASSERT_EQ(window->slots().size(), 5u);
    const MetaItemSlot* fourth = window->slots().at(3);
    auto& inventory = PlayerEntity::CurrentCharacter.Inventory;
    inventory.resize(2);
    Op::InventoryChanged.Raise();
    EXPECT_EQ(window->slots().size(), 2u);
    EXPECT_EQ(window->slots().spare.size(), 3u);
    EXPECT_FALSE(fourth->gameObject().activeSelf());
    for (int i = 0; i < 4; ++i) Give(PlayerItem::Helm);
    Op::InventoryChanged.Raise();
    ASSERT_EQ(window->slots().size(), 6u);
    EXPECT_TRUE(window->slots().spare.empty());
    // Reused before anything new is made, each entry named by its place.
    int reused = 0;
    for (size_t i = 0; i < 6; ++i) {
        // Counts the places that hold the old fourth slot; the sum of 1 checked below shows that
        // it was reused and appears once.
        reused += window->slots().at(i) == fourth;
        EXPECT_EQ(window->slots().at(i)->gameObject().name(), std::to_string(i));
    }
    EXPECT_EQ(reused, 1);
    // The herbs left by resize(2) have counts 1 and 2, and a count of 1 is shown as blank text.
    EXPECT_EQ(Text(*window, "uIScrollView/grid/1/Count"), "2");
    EXPECT_EQ(Text(*window, "uIScrollView/grid/0/Count"), "");
}

TEST_F(InventoryWindowTest, ListenersComeAndGoWithTheOpeningsAndGoldFollows) {
    const size_t before = Op::InventoryChanged.Count();
    for (int i = 0; i < 3; ++i) {
        window = Open();
        // Opening a window that is already open must not subscribe again; a second listener would
        // show up as before + 2.
        window->Open();
        EXPECT_EQ(Op::InventoryChanged.Count(), before + 1);
        EXPECT_EQ(Op::GoldChanged.Count(), 1u);
        window->Close();
    }
    EXPECT_EQ(Op::InventoryChanged.Count(), before);
    EXPECT_EQ(Op::GoldChanged.Count(), 0u);
    window = Open();
    Op::AddGold(250);
    EXPECT_EQ(Text(*window, "goldLabel"), "250");
}

TEST_F(InventoryWindowTest, AnItemWithoutDefinitionIsLeftOutAndLoggedOnce) {
    Give(PlayerItem::Herb);
    // Sits between two defined items, so leaving it out moves the ring from inventory index 2 to
    // slot 1, the index that ShowInventoryPreview uses below.
    Give(PlayerItem::Undefined);
    Give(PlayerItem::Ring);
    window = Open();
    EXPECT_EQ(window->slots().size(), 2u);
    Op::InventoryChanged.Raise();
    int lines = 0;
    for (const std::string& line : log.texts())
        lines += line.find("item 777 has no definition") != std::string::npos;
    EXPECT_EQ(lines, 1);
    window->ShowInventoryPreview(1);
    EXPECT_EQ(Preview("previerwNameLabel"), "Iron ring");
}

// Loot preview.

class LootPreviewTest : public PlayerWindowsTest {};

// The pick-up callback is kept when the popup closes and is used up by the take button. Closing
// leaves picked at 0, taking after a reopening raises it to 1, and the third opening has nothing
// left to run.
TEST_F(LootPreviewTest, TakingRunsThePickUpOnceAndClosingLeavesTheBag) {
    auto* loot = ui->ShowPopUp<PopUpLootPreview>();
    ASSERT_NE(loot, nullptr);
    ItemContainer herb(PlayerItem::Herb, Op::Items());
    herb.Count = 3;
    ItemContainer unknown;
    unknown.SetUnresolvedId(PlayerItem::Undefined);
    loot->SetItems({herb, unknown, ItemContainer(PlayerItem::Ring, Op::Items())}, "Pick up items",
                   "Pick up");
    EXPECT_EQ(loot->slots().size(), 2u);
    EXPECT_EQ(Text(*loot, "label"), "Pick up items");
    EXPECT_EQ(Text(*loot, "TakeButton/Label"), "Pick up");
    EXPECT_EQ(Text(*loot, "uIScrollView/grid/0/Count"), "3");
    int picked = 0;
    loot->PickUp([&] { ++picked; });
    Press(loot->CloseButton.get());
    EXPECT_FALSE(loot->isOpen());
    EXPECT_EQ(picked, 0);
    loot = ui->ShowPopUp<PopUpLootPreview>();
    Press(loot->TakeButton.get());
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(loot->isOpen());
    // Opened again without a new pick-up: the button only closes.
    loot = ui->ShowPopUp<PopUpLootPreview>();
    loot->SetItems({herb}, "Pick up items", "Pick up");
    EXPECT_EQ(loot->slots().size(), 1u);
    // Returns false because no callback is waiting, yet still closes the popup.
    EXPECT_FALSE(loot->PressPickUp());
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(loot->isOpen());
}

}  // namespace
}  // namespace tharnvale::testing
