// The trader's and the blacksmith's windows on the real player operations: buying, selling
// and enchanting, with what the player sees and what is stored.

#include <gmock/gmock.h>

#include "game/ui/window_factory.h"
#include "game/ui/windows/enchant_item_window.h"
#include "game/ui/windows/item_vendor_window.h"
#include "vendor_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;

// Adds ways to open a shop and to read or press its slots and action button. Slots are addressed
// by position, so an index holds for the present list and can mean another item once the list
// changes.
class VendorWindowsTest : public VendorWindowTest {
protected:
    // The window is opened first and filled afterwards. ASSERT cannot be used in a function that
    // returns a value, hence the EXPECT and the null test.
    BuyItemWindow* Shop(std::vector<std::uint32_t> ids, bool priceSort = false) {
        std::vector<ItemContainer> offer;
        for (std::uint32_t id : ids) offer.push_back(Offer(id));
        auto* shop = ui->ShowPopUp<BuyItemWindow>();
        EXPECT_NE(shop, nullptr);
        if (shop) shop->SetItemContainers(offer, "Buy Goods", priceSort, false);
        return shop;
    }
    // The ids the slots in use show, in order.
    static std::vector<std::uint32_t> Shown(const ItemVendorWindow& window) {
        // A window can have more slots than items, since slots left from a longer list stay. Those
        // hold no item and are skipped.
        std::vector<std::uint32_t> ids;
        for (size_t i = 0; i < window.cashedSlotsVendor().size(); ++i)
            if (const MetaItemSlot* slot = window.cashedSlotsVendor().at(i); slot->ItemContainer)
                ids.push_back(slot->ItemContainer->MetaID());
        return ids;
    }
    // Goes through the slot's own press and release, as a click does; at() throws for an index
    // past the last slot.
    void Select(ItemVendorWindow& window, int index) {
        Press(window.cashedSlotsVendor().at(static_cast<size_t>(index)));
    }
    std::string ActionText(const ItemVendorWindow& window) {
        return Text(window, "widgetShowInfo/previewButton/Label");
    }
    // A window without the button counts as not pressable.
    static bool ActionPressable(const ItemVendorWindow& window) {
        return window.previewButton && window.previewButton->pressable();
    }
};

TEST_F(VendorWindowsTest, APriceSortedListShowsCheapestFirstAndAnUnsortedOneAsGiven) {
    // Prices 220, 120 and 140, so the sorted order differs from the given one.
    auto* shop = Shop({VendorItem::Hauberk, VendorItem::Sword, VendorItem::Ring}, true);
    EXPECT_THAT(Shown(*shop),
                ElementsAre(VendorItem::Sword, VendorItem::Ring, VendorItem::Hauberk));
    // Two items now go into a window that has three slots, so the third is emptied and hidden.
    shop->SetItemContainers({Offer(VendorItem::Hauberk), Offer(VendorItem::Sword)}, "Buy Armor",
                            false, false);
    EXPECT_THAT(Shown(*shop), ElementsAre(VendorItem::Hauberk, VendorItem::Sword));
    // Slots are named by their place under the grid; the spare one left the list.
    EXPECT_TRUE(Active(*shop, "uIScrollView/grid/1"));
    EXPECT_FALSE(Active(*shop, "uIScrollView/grid/2"));
    EXPECT_EQ(Text(*shop, "windowLabel"), "Buy Armor");
    // A shop list set with false as the last argument offers no filters; the other widget takes
    // that place.
    EXPECT_FALSE(Active(*shop, "sortingWidget"));
    EXPECT_TRUE(Active(*shop, "dumpSortingWidget"));
}

TEST_F(VendorWindowsTest, BuyingOnePieceAsksThenPaysAndStoresBoth) {
    // Leaves 10 after the price of 120, so a wrong or doubled payment would show.
    SetGold(130);
    auto* shop = Shop({VendorItem::Sword});
    EXPECT_EQ(Text(*shop, "goldLabel"), "130");
    Select(*shop, 0);
    EXPECT_TRUE(shop->previewShown());
    EXPECT_EQ(ActionText(*shop), "Buy for 120");
    // The part's name is the effect's number: effect 0 has 500, shown as A. The sword has no
    // effect 2, which gives the dash.
    EXPECT_EQ(Text(*shop, "widgetShowInfo/statBonus/0"), "A");
    EXPECT_EQ(Text(*shop, "widgetShowInfo/statBonus/2"), "-");
    Press(shop->previewButton.get());
    EXPECT_EQ(Question(), "Buy Iron sword for 120 gold?");
    // Declining takes nothing and leaves the button usable, so the same press asks again.
    Answer(false);
    EXPECT_EQ(Held(VendorItem::Sword), 0);
    Press(shop->previewButton.get());
    Answer(true);
    EXPECT_EQ(Live().GetGold(), 10);
    EXPECT_EQ(Held(VendorItem::Sword), 1);
    // Both sides of the trade are checked in the record as well, since a purchase stored by half
    // would pass the live checks.
    EXPECT_EQ(Stored().chGold, "10");
    EXPECT_EQ(StoredPieces(VendorItem::Sword), 1);
    EXPECT_EQ(Text(*shop, "goldLabel"), "10");
}

TEST_F(VendorWindowsTest, AStackIsBoughtUpToWhatTheGoldPaysFor) {
    SetGold(50);
    auto* shop = Shop({VendorItem::Herb});
    Select(*shop, 0);
    Press(shop->previewButton.get());
    // 50 gold buys three at 15: the picker stops there.
    Choose(5);
    EXPECT_EQ(Held(VendorItem::Herb), 3);
    // 50 - 3 * 15 = 5.
    EXPECT_EQ(Live().GetGold(), 5);
    EXPECT_EQ(StoredPieces(VendorItem::Herb), 3);
    // Too little for one, and a closed picker, buy nothing.
    Press(shop->previewButton.get());
    // The 5 gold left pay for no herb, so the warning comes in place of the picker.
    EXPECT_EQ(Warning(), "Not enough gold");
    SetGold(50);
    Press(shop->previewButton.get());
    Choose(0);
    EXPECT_EQ(Held(VendorItem::Herb), 3);
    EXPECT_EQ(Live().GetGold(), 50);
}

// The price is checked when the button is pressed and again on acceptance, because the gold can
// change while a pop-up is open. 200 passes the first check for the sword at 120, and 100 fails
// the second.
TEST_F(VendorWindowsTest, TheGoldIsTestedAgainWhenThePurchaseIsAccepted) {
    SetGold(200);
    auto* shop = Shop({VendorItem::Sword, VendorItem::Herb});
    Select(*shop, 0);
    Press(shop->previewButton.get());
    SetGold(100);  // spent meanwhile
    Answer(true);
    EXPECT_EQ(Warning(), "Not enough gold");
    EXPECT_EQ(Held(VendorItem::Sword), 0);
    EXPECT_EQ(Live().GetGold(), 100);
    // Closed so that the next check reads a new warning and not this one.
    ui->GetWindow<WarningPopUp>()->SClose();
    // 45 gold allows three herbs in the picker, but 44 no longer pays for them. The purchase is
    // refused as a whole, not cut down to two.
    SetGold(45);
    Select(*shop, 1);
    Press(shop->previewButton.get());
    SetGold(44);
    Choose(3);
    EXPECT_EQ(Warning(), "Not enough gold");
    EXPECT_EQ(Held(VendorItem::Herb), 0);
}

TEST_F(VendorWindowsTest, SellingPartOfAStackKeepsTheRestAndPaysHalfAPiece) {
    SetGold(0);
    Give(VendorItem::Ring);
    Give(VendorItem::Herb, 7);
    // Kept to compare UIDs later, so a reordered inventory would be noticed.
    const std::vector<ItemContainer> before = Live().Inventory;
    auto* sell = ui->ShowPopUp<SellItemsWindow>();
    EXPECT_EQ(Text(*sell, "windowLabel"), "Sell Items");
    EXPECT_THAT(Shown(*sell), ElementsAre(VendorItem::Ring, VendorItem::Herb));
    Select(*sell, 1);
    // The button shows the price of one piece, 15 / 2 = 7, not that of the stack.
    EXPECT_EQ(ActionText(*sell), "Sell for 7");
    Press(sell->previewButton.get());
    // Locked from the press until the sale is settled, so a second sale cannot start meanwhile.
    EXPECT_FALSE(ActionPressable(*sell));
    Choose(3);
    // Lets the posted answer of the operation run.
    Advance(0.02f);
    // 3 * 7 = 21.
    EXPECT_EQ(Live().GetGold(), 21);
    EXPECT_EQ(Held(VendorItem::Herb), 4);
    EXPECT_EQ(StoredPieces(VendorItem::Herb), 4);
    EXPECT_EQ(Stored().chGold, "21");
    EXPECT_TRUE(ActionPressable(*sell));
    // The inventory keeps its order; the list follows it.
    EXPECT_EQ(Live().Inventory[0].UID, before[0].UID);
    EXPECT_THAT(Shown(*sell), ElementsAre(VendorItem::Ring, VendorItem::Herb));

    // The whole stack goes; a declined single sale leaves the ring and unlocks.
    Select(*sell, 1);
    Press(sell->previewButton.get());
    Choose(4);
    Advance(0.02f);
    EXPECT_EQ(Held(VendorItem::Herb), 0);
    // 21 + 4 * 7 = 49.
    EXPECT_EQ(Live().GetGold(), 49);
    // With the herbs gone the ring is the one item left, at index 0.
    Select(*sell, 0);
    EXPECT_EQ(ActionText(*sell), "Sell for 70");
    Press(sell->previewButton.get());
    EXPECT_EQ(Question(), "Sell Iron ring for 70 gold?");
    Answer(false);
    EXPECT_TRUE(ActionPressable(*sell));
    Press(sell->previewButton.get());
    Answer(true);
    Advance(0.02f);
    EXPECT_TRUE(Live().Inventory.empty());
    EXPECT_TRUE(Stored().Inventory.empty());
    // 49 + 70 = 119.
    EXPECT_EQ(Live().GetGold(), 119);
}

TEST_F(VendorWindowsTest, FiltersShowOneFamilyAndEachOpeningStartsWithAll) {
    Give(VendorItem::Sword);
    Give(VendorItem::Herb, 2);
    Give(VendorItem::Ring);
    auto* sell = ui->ShowPopUp<SellItemsWindow>();
    EXPECT_TRUE(Active(*sell, "sortingWidget"));
    // The filter buttons are indexed by the item family's enum value, so the two orders must
    // agree.
    Press(sell->sortingButtons[static_cast<size_t>(MetaItemArchType::Etc)].get());
    // Asks whether each of the three slots is visible on screen; the answers follow the order in
    // which the items were given.
    const auto shown = [&] {
        std::vector<bool> on;
        for (int i = 0; i < 3; ++i)
            on.push_back(Active(*sell, "uIScrollView/grid/" + std::to_string(i)));
        return on;
    };
    EXPECT_THAT(shown(), ElementsAre(false, true, false));
    EXPECT_FALSE(sell->sortingButtons[3]->pressable());
    EXPECT_TRUE(sell->stopSortedButton->pressable());
    sell->Close();
    // The same window object is shown again, so the filter has to be reset on opening; otherwise
    // the last choice would still hide items.
    ui->ShowPopUp<SellItemsWindow>();
    EXPECT_THAT(shown(), ElementsAre(true, true, true));
    EXPECT_FALSE(sell->stopSortedButton->pressable());
}

// Opening twice without closing must leave one listener, since a single Close removes one. A
// second would stay on the static event after the window is closed.
TEST_F(VendorWindowsTest, TheGoldListenerIsBalancedOverOpenings) {
    const size_t before = PlayerEntityOperator::GoldChanged.Count();
    auto* shop = Shop({VendorItem::Sword});
    ui->ShowPopUp<BuyItemWindow>();  // opened again while open
    EXPECT_EQ(PlayerEntityOperator::GoldChanged.Count(), before + 1);
    shop->Close();
    EXPECT_EQ(PlayerEntityOperator::GoldChanged.Count(), before);
}

TEST_F(VendorWindowsTest, AnItemWithoutDefinitionIsLeftOutAndLoggedOnce) {
    ItemContainer unknown;
    // An item that has an id but no definition behind it.
    unknown.SetUnresolvedId(777);
    auto* shop = ui->ShowPopUp<BuyItemWindow>();
    // The same list is set twice, yet the missing definition is reported once.
    for (int i = 0; i < 2; ++i)
        shop->SetItemContainers({unknown, Offer(VendorItem::Herb)}, "Buy", false, false);
    EXPECT_THAT(Shown(*shop), ElementsAre(VendorItem::Herb));
    EXPECT_EQ(Logged("no item 777 is defined"), 1);
}

TEST_F(VendorWindowsTest, APartMissingFromTheTemplateIsNamedAndTheRestWorks) {
    // Made by hand, not through ShowPopUp, so that a part can be removed before InitWindow looks
    // for it.
    UIWindow* made = MakeWindow<SellItemsWindow>(ui->transform(), "SellItemsWindow");
    ASSERT_NE(made, nullptr);
    auto* sell = static_cast<SellItemsWindow*>(made);
    engine::Destroy(&sell->transform().Find("goldLabel")->gameObject());
    // A frame passes so that the destroyed label is gone by the time InitWindow searches.
    engine.Frame(0.01f);
    sell->InitWindow();
    EXPECT_EQ(Logged("SellItemsWindow: no such part 'goldLabel'"), 1);
    SetGold(0);
    Give(VendorItem::Herb, 2);
    // Selling has to work without the gold label, so a missing part costs its own text and nothing
    // else.
    sell->Open();
    Select(*sell, 0);
    Press(sell->previewButton.get());
    Choose(1);
    EXPECT_EQ(Live().GetGold(), 7);
    EXPECT_EQ(Held(VendorItem::Herb), 1);
}

// Starts with herbs, a ring and two metal pieces in the inventory and a sword worn in slot 10.
// Goods are left out of the list, so index 0 is the ring and index 1 the sword.
class EnchantTest : public VendorWindowsTest {
protected:
    void SetUp() override {
        PlayerEntityOperator::RandomValue = [] { return 1.0f; };  // every attempt succeeds
        Give(VendorItem::Herb, 2);
        // A copy from before any attempt, used for its UID; its own State stays 0.
        ring = Give(VendorItem::Ring);
        Give(VendorItem::Metal, 2);
        Live().Equiped[10] = Offer(VendorItem::Sword);
        // Opened once the items are in place, so the first list already has them.
        window = ui->ShowPopUp<EnchantItemWindow>();
        ASSERT_NE(window, nullptr);
    }
    float Bar() const { return window->enchantProgressModul->progressBar->value(); }

    ItemContainer ring;
    EnchantItemWindow* window = nullptr;
};

TEST_F(EnchantTest, TheListHoldsEquipmentAndNoGoodsAndTheButtonCountsThePieces) {
    EXPECT_THAT(Shown(*window), ElementsAre(VendorItem::Ring, VendorItem::Sword));
    Select(*window, 0);
    // The ring is at level 0, so the next is +1, and 2 is the number of pieces held.
    EXPECT_EQ(ActionText(*window), "Try to Enchant +1(2 Metal Pieces)");
    EXPECT_TRUE(ActionPressable(*window));
    // The metal was given last, so it is the last entry. The pieces are counted anew when a slot
    // is selected.
    Live().Inventory.pop_back();  // the metal gone
    Select(*window, 1);
    EXPECT_EQ(ActionText(*window), "You do not have Metal Piece");
    EXPECT_FALSE(ActionPressable(*window));
}

TEST_F(EnchantTest, CancelAnotherSlotOrClosingDuringTheBarPaysNothing) {
    // Starts an attempt on the ring and stops partway: after one second the bar is past 0.3 and
    // has not finished.
    const auto start = [&] {
        Select(*window, 0);
        Press(window->previewButton.get());
        EXPECT_TRUE(window->chanting);
        EXPECT_EQ(ActionText(*window), "Cancel");
        Advance(1.0f);
        EXPECT_GT(Bar(), 0.3f);
    };
    start();
    // While the bar runs, the action button is the cancel button.
    Press(window->previewButton.get());  // Cancel
    start();
    // Choosing another slot ends the attempt and empties the bar, so the progress made for the
    // ring cannot pass to the sword.
    Select(*window, 1);
    EXPECT_FALSE(window->chanting);
    EXPECT_EQ(Bar(), 0.0f);
    start();
    window->Close();
    // Long enough for the bar to have filled if closing had not stopped it.
    Advance(2.0f);
    EXPECT_EQ(Held(VendorItem::Metal), 2);
    EXPECT_EQ(Held(VendorItem::Ring), 1);
    // Entry 1 is the ring, still at its first level.
    EXPECT_EQ(Live().Inventory[1].State, 0);
}

TEST_F(EnchantTest, AFullBarPaysOnePieceAndThePendingOutcomeKeepsTheButtonLocked) {
    Select(*window, 0);
    Press(window->previewButton.get());
    // The bar fills; the outcome is posted for a later pass.
    for (int i = 0; i < 200 && !window->waiting(); ++i) engine.Frame(0.01f);
    // The loop gives up after 200 frames, so a bar that never fills fails here instead of hanging.
    ASSERT_TRUE(window->waiting());
    // The piece is paid when the bar fills, before the outcome is known.
    EXPECT_EQ(Held(VendorItem::Metal), 1);
    EXPECT_EQ(ActionText(*window), "Prepare Item");
    EXPECT_FALSE(ActionPressable(*window));
    // Another slot while waiting: still locked, no second attempt.
    Select(*window, 1);
    EXPECT_FALSE(ActionPressable(*window));
    // A press on the locked button must start nothing; otherwise a second piece could be spent
    // before the first outcome arrives.
    Press(window->previewButton.get());
    EXPECT_FALSE(window->chanting);
    Advance(0.02f);
    EXPECT_FALSE(window->waiting());
    // The outcome previews the ring, at its new level, and the button offers the next.
    EXPECT_EQ(window->previewSlot->ItemContainer->UID, ring.UID);
    // The sword was selected meanwhile, but the outcome belongs to the ring, so the preview
    // returns to it.
    EXPECT_EQ(window->previewSlot->ItemContainer->State, 1);
    EXPECT_EQ(ActionText(*window), "Try to Enchant +2(1 Metal Pieces)");
    // Still one piece, so the press made while waiting cost nothing.
    EXPECT_EQ(Held(VendorItem::Metal), 1);
    EXPECT_EQ(StoredPieces(VendorItem::Metal), 1);
}

}  // namespace
}  // namespace tharnvale::testing
