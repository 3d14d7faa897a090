// Inventory and economy: buying against gold, selling at half price, stacking, consumables,
// enchanting, and fresh item ids.

#include <algorithm>

#include "engine/core/log.h"
#include "operator_fixture.h"

namespace tharnvale::testing {
namespace {

constexpr const char* kGuid = "22222222-2222-4333-8444-555555555555";

// The character starts with an empty inventory and 100 gold, in the live state and in the store.
// Helpers work on the live state through Op; tests compare it with Stored() to see what was saved.
class EconomyTest : public OperatorTest {
protected:
    void SetUp() override { StoreCharacter(kGuid, {}, {}, 100); }

    // What a vendor window does for a purchase.
    void Buy(std::uint32_t id, int count) {
        // The definition is used without a test, so the id must belong to a known item.
        const auto definition = Op::Items().GetMetaItem(id);
        // The result of the payment isn't looked at, so the goods below arrive even when the gold
        // is too low.
        Op::RemoveGold(count * definition->Price);
        Op::AddItemInInventory(id, 0, count, true);
    }
    // What the selling window does.
    void Sell(const ItemContainer& entry, int count) {
        // Selling less than the stack lowers its count; selling the whole stack removes the entry.
        // The entry must be a copy, since its price is still needed after the live one has gone.
        if (count < entry.Count)
            Op::PayConsumeItem(entry.UID, count, [] {});
        else
            Op::RemoveFromInventory(entry, [] {});
        // The brackets halve the price before multiplying, and integer division drops the rest:
        // three herbs at 15 give 3 * 7 = 21, not 45 / 2 = 22.
        Op::AddGold(count * (entry.MetaItem->Price / 2));
    }
    // Returns the first entry of that kind or null. The pointer goes into the live inventory and
    // is valid only until that inventory changes.
    const ItemContainer* Entry(std::uint32_t id) {
        for (const ItemContainer& i : Live().Inventory)
            if (i.MetaID() == id) return &i;
        return nullptr;
    }
};

TEST_F(EconomyTest, BuyingPaysWhenTheGoldSufficesAndAlwaysStoresTheGold) {
    struct Case {
        int gold, count, goldAfter, herbsAfter;
    };
    // Herbs cost 15; too little gold leaves it as it is, but the goods still come: callers
    // test the price first.
    const Case cases[] = {{100, 3, 55, 3}, {45, 3, 0, 3}, {44, 3, 44, 3}, {0, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        Live().Inventory.clear();
        Live().SetGold(c.gold);
        int goldEvents = 0;
        // The listener of the last round refers to a goldEvents that no longer exists, so it has
        // to go before anything raises the event.
        Op::GoldChanged.Clear();
        Op::GoldChanged.Subscribe([&goldEvents] { ++goldEvents; });
        Buy(Item::Herb, c.count);
        EXPECT_EQ(Live().GetGold(), c.goldAfter);
        EXPECT_EQ(Stored().chGold, std::to_string(c.goldAfter));
        // One event even when nothing was paid: the attempt itself stores the gold and raises it.
        EXPECT_EQ(goldEvents, 1);
        ASSERT_TRUE(Entry(Item::Herb));
        EXPECT_EQ(Entry(Item::Herb)->Count, c.herbsAfter);
    }
}

TEST_F(EconomyTest, SellingPartOrAllOfAStackPaysHalfThePricePerPiece) {
    struct Case {
        std::uint32_t id;
        int held, sold, goldGain, left;
    };
    // Herbs 15 pay 7 a piece, the badge 7 pays 3: the half is taken per piece.
    const Case cases[] = {{Item::Herb, 7, 3, 21, 4},
                          {Item::Herb, 4, 4, 28, 0},
                          {Item::Badge, 1, 1, 3, 0},
                          {Item::Metal, 5, 1, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Live().Inventory.clear();
        Live().SetGold(0);
        const ItemContainer entry = Give(c.id, 0, c.held);
        // Give fills only the live inventory. The entry is stored here as well, so that a removal
        // or a leftover can be seen in the store.
        PlayerSaveHandler::UploadInventoryItem(kGuid, entry.UID, entry.Serialize());
        int gains = -1;
        Op::GoldChangedVal.Clear();
        Op::GoldChangedVal.Subscribe([&gains](int n) { gains = n; });
        Sell(entry, c.sold);
        // Runs the queued completions before the results are looked at.
        app.Drain();
        EXPECT_EQ(Live().GetGold(), c.goldGain);
        EXPECT_EQ(gains, c.goldGain);
        EXPECT_EQ(Op::CheckConsume(c.id), c.left);
        const bool storedLeft =
            std::any_of(Stored().Inventory.begin(), Stored().Inventory.end(),
                        [&](const KeyValSlot& e) { return e.key == entry.UID; });
        // A stack sold in part keeps its stored entry under the same id; one sold whole must be
        // gone from the store too.
        EXPECT_EQ(storedLeft, c.left > 0);
        // Clears the stored leftover of a partial sale, since the start of the round empties only
        // the live inventory.
        PlayerSaveHandler::RemoveFromInventorItem(kGuid, entry.UID, [] {});
    }
}

TEST_F(EconomyTest, StackablePiecesJoinTheFirstStackWhichKeepsItsState) {
    // A count of 0 adds one piece: with the 3 of the next line the stack holds 4.
    Op::AddItemInInventory(Item::Herb, 2, 0, true);
    // State 5 is dropped because the first stack has state 2 and keeps it.
    Op::AddItemInInventory(Item::Herb, 5, 3, true);
    // Badges don't stack, so two purchases make two entries with different ids.
    Op::AddItemInInventory(Item::Badge, 0, 1, true);
    Op::AddItemInInventory(Item::Badge, 0, 1, true);
    ASSERT_EQ(Live().Inventory.size(), 3u);
    EXPECT_EQ(Live().Inventory[0].Count, 4);
    EXPECT_EQ(Live().Inventory[0].State, 2);
    EXPECT_NE(Live().Inventory[1].UID, Live().Inventory[2].UID);
    ASSERT_EQ(Stored().Inventory.size(), 3u);
    EXPECT_EQ(Stored().Inventory[0].value, Live().Inventory[0].Serialize());
    // Outside play nothing is stored; an unknown item or a negative count adds nothing.
    engine::LogCapture log;
    Op::AddItemInInventory(Item::Metal, 0, 2, false);
    Op::AddItemInInventory(99, 0, 2, true);
    Op::AddItemInInventory(Item::Metal, 0, -2, true);
    // The metal added outside play is the fourth live entry; the store stays at three.
    EXPECT_EQ(Live().Inventory.size(), 4u);
    EXPECT_EQ(Stored().Inventory.size(), 3u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no item 99"));
}

TEST_F(EconomyTest, ConsumablesAreStoredByTheirCratnost) {
    struct Case {
        int cratnost;
        std::vector<int> storedAt;  // remaining counts that were stored
    };
    // Five shots take 25 arrows down to 20. With 10 only the count 20 is a multiple and gets
    // stored; 1 and -1 store every count; 0 stores none.
    const Case cases[] = {
        {10, {20}}, {1, {24, 23, 22, 21, 20}}, {-1, {24, 23, 22, 21, 20}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cratnost);
        Live().Inventory.clear();
        const ItemContainer arrows = Give(Item::Arrows, 0, 25);
        // Sends saves to a recorder instead of the offline store, so that each one shows up as a
        // call.
        WorkerOnline online;
        PlayerSaveHandler::OFFLINE = false;
        IPlayerSaveOnline::SetCurrent(&online);
        std::vector<int> stored;
        for (int shot = 0; shot < 5; ++shot) {
            const size_t before = online.calls.size();
            Op::PayConsumeItem(Item::Arrows, c.cratnost, true);
            // A longer call list means this shot was saved; the count is noted as it stands after
            // the shot.
            if (online.calls.size() > before) stored.push_back(Op::CheckConsume(Item::Arrows));
        }
        // The recorder is local to the round, so its pending work is finished and the global
        // pointer cleared before it goes out of scope.
        online.Flush();
        IPlayerSaveOnline::SetCurrent(nullptr);
        PlayerSaveHandler::OFFLINE = true;
        EXPECT_EQ(stored, c.storedAt);
    }
}

TEST_F(EconomyTest, TheLastPieceRemovesTheEntryAndStoresTheRemoval) {
    const ItemContainer arrows = Give(Item::Arrows, 0, 1);
    PlayerSaveHandler::UploadInventoryItem(kGuid, arrows.UID, arrows.Serialize());
    int changed = 0;
    Op::InventoryChanged.Subscribe([&changed] { ++changed; });
    // The step of 10 doesn't delay this save: reaching zero removes the entry at once.
    Op::PayConsumeItem(Item::Arrows, 10, true);
    EXPECT_EQ(Op::CheckConsume(Item::Arrows), 0);
    EXPECT_TRUE(Stored().Inventory.empty());
    EXPECT_EQ(changed, 1);
    // With nothing left to pay from, the call does nothing and raises no event.
    Op::PayConsumeItem(Item::Arrows, 10, true);
    EXPECT_EQ(changed, 1);
}

TEST_F(EconomyTest, EnchantingByFamilyPlaceDrawAndLevel) {
    struct Case {
        const char* what;
        std::uint32_t id;
        int slot;  // -1: in the inventory
        int level;
        float draw;
        int levelAfter;
        int defenceAfter;
    };
    // A draw above 0.3 adds one level, any other draw sets the level to 0. Worn heavy armour gains
    // 10 a level (100 to 110) and a ring 2 (100004 at level 2). Items in the bag or a weapon not
    // in hand leave the defence alone.
    const Case cases[] = {
        {"armour worn, success", Item::Hauberk, 0, 0, 0.9f, 1, 110},
        {"armour worn, failure from 3", Item::Hauberk, 0, 3, 0.2f, 0, 100},
        {"ring worn, success", Item::Ring, 8, 1, 0.31f, 2, 100004},
        {"weapon not in hand", Item::Claymore, 11, 4, 0.9f, 5, 0},
        {"in the inventory, failure", Item::Helm, -1, 5, 0.3f, 0, 0},
        {"herbs, no family to enchant", Item::Herb, -1, 0, 0.9f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Live().Inventory.clear();
        Live().Equiped = {};
        Op::ClearEquiped();
        // Emptying Equiped directly doesn't take off the bonuses it gave, so the rate is set back
        // by hand and no round inherits from the one before.
        Calc().physDefenceRate = testing::kBaseDefence;
        const ItemContainer item = Give(c.id, c.level);
        // Places 0 to 5 are wear, 7 to 9 jewellery and 10 to 12 weapons; -1 matches none of the
        // three and leaves the item in the inventory.
        if (c.slot >= 0 && c.slot < 6) Op::SetWear(item, true);
        if (c.slot >= 7 && c.slot <= 9) Op::SetJewerly(item, c.slot);
        if (c.slot >= 10) Op::SetWeaponToSlot(item, c.slot);
        Op::RandomValue = [&c] { return c.draw; };
        std::vector<bool> results;
        Op::TryEnchant(item, [&results](bool r) { results.push_back(r); });
        // The result comes later through the queue, so the callback mustn't have run before Drain.
        EXPECT_TRUE(results.empty());
        app.Drain();
        ASSERT_EQ(results.size(), 1u);
        // The limit is a float on purpose: 0.3f is slightly more than the double 0.3, so comparing
        // with the double would count the draw of 0.3f as a success.
        EXPECT_EQ(results[0], c.draw > 0.3f);
        const ItemContainer* now =
            c.slot >= 0 ? &*Live().Equiped[static_cast<size_t>(c.slot)] : &Live().Inventory.back();
        EXPECT_EQ(now->State, c.levelAfter);
        EXPECT_EQ(Defence(), c.defenceAfter);
        const std::string stored = c.slot >= 0 ? Stored().Equiped[static_cast<size_t>(c.slot)].value
                                               : Stored().Inventory.back().value;
        EXPECT_EQ(stored, now->Serialize());
    }
}

TEST_F(EconomyTest, EnchantingTheWeaponInHandRaisesItsAttackAndGlow) {
    const ItemContainer sword = Give(Item::MarkedSword);
    Op::SetWeaponToSlot(sword, 10);
    Op::RandomValue = [] { return 1.0f; };
    Op::TryEnchant(sword, [](bool) {});
    // A separate calculator with the same characteristics gives the attack for level 1, so the
    // test needs no fixed number.
    CharacterCalculator expected;
    expected.SetCharacteristics(Calc().Characteristics);
    expected.CalculateAttackRateFromWeapon(sword.MetaItem->GetStats(1), true);
    EXPECT_EQ(Calc().physAttackRate, expected.physAttackRate);
    EXPECT_TRUE(link.Called("SetWeapon 1001 1"));
}

TEST_F(EconomyTest, AnEnchantRenewsTheGlowOfFilledWearPlacesOnly) {
    Op::SetWear(Give(Item::Hauberk), true);
    const ItemContainer helm = Give(Item::Helm, 2);
    Op::SetWear(helm, true);
    // Wearing the two pieces made calls of its own; only those of the enchant should be counted.
    link.calls.clear();
    Op::RandomValue = [] { return 0.9f; };
    Op::TryEnchant(helm, [](bool) {});
    std::vector<std::string> glows;
    for (const std::string& call : link.calls)
        if (call.rfind("SetWearState", 0) == 0) glows.push_back(call);
    // Places 0 and 2 are filled and both are renewed, the hauberk with its unchanged 0 and the
    // helm with its new 3. The empty places get no call.
    EXPECT_EQ(glows, (std::vector<std::string>{"SetWearState 0 0", "SetWearState 2 3"}));
}

TEST_F(EconomyTest, TheBlacksmithTakesOneMetalPiecePerAttempt) {
    Give(Item::Metal, 0, 3);
    const ItemContainer helm = Give(Item::Helm);
    float draw = 0.9f;
    Op::RandomValue = [&draw] { return draw; };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Op::PayConsumeItem(Item::Metal, 1, true);
        // The helm passed in is a copy that stays at level 0, yet the level climbs to 3: the
        // enchant looks up the live item and doesn't trust the state it was given.
        Op::TryEnchant(helm, [](bool) {});
        EXPECT_EQ(Op::CheckConsume(Item::Metal), 3 - attempt);
    }
    EXPECT_EQ(Live().Inventory.back().State, 3);
    // The third payment used up the metal, which removes its entry and leaves only the helm.
    EXPECT_EQ(Live().Inventory.size(), 1u);
}

TEST_F(EconomyTest, AFreshItemIdTheCharacterHoldsIsDrawnAgain) {
    const ItemContainer held = Give(Item::Badge);
    // Two clashes in a row show that the draw repeats until the id is free, not just once. A
    // fourth draw would read from an empty list.
    std::vector<std::string> draws = {held.UID, held.UID, "0eeeeee1"};
    Op::NewItemUID = [&draws] {
        std::string next = draws.front();
        draws.erase(draws.begin());
        return next;
    };
    Op::AddItemInInventory(Item::Badge, 0, 1, true);
    ASSERT_EQ(Live().Inventory.size(), 2u);
    EXPECT_EQ(Live().Inventory[1].UID, "0eeeeee1");
}

TEST_F(EconomyTest, GoldIsAddedWithItsEventsAndPaidOnlyWhenItSuffices) {
    std::vector<std::string> events;
    Op::GoldChanged.Subscribe([&events] { events.push_back("changed"); });
    Op::GoldChangedVal.Subscribe(
        [&events](int n) { events.push_back("gain " + std::to_string(n)); });
    Op::AddGold(25);
    Op::RemoveGold(200);
    Op::RemoveGold(125);
    // 100 + 25 = 125, so paying 200 is refused but still raises "changed", and paying exactly 125
    // leaves 0. Only the gain raises the event with the amount.
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "gain 25", "changed", "changed"}));
    EXPECT_EQ(Live().GetGold(), 0);
    EXPECT_EQ(Stored().chGold, "0");
}

}  // namespace
}  // namespace tharnvale::testing
