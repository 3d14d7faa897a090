// Purchases and sales: gold and goods change together and are stored as one change, sums are
// wide, and a refused trade changes nothing.

#include <climits>

#include "operator_fixture.h"

namespace tharnvale::testing {
namespace {

constexpr const char* kGuid = "33333333-2222-4333-8444-555555555555";

// A character of its own for case `n` of a table.
std::string CaseGuid(int n) {
    // The last digit of n goes into the first group and the tens digit to the end, so 0 to 99 give
    // different guids. 53 gives kGuid itself and is best left unused.
    return "3333333" + std::to_string(n % 10) + "-2222-4333-8444-55555555555" +
           std::to_string(n / 10 % 10);
}

class TradeTest : public OperatorTest {
protected:
    void SetUp() override { StoreCharacter(kGuid, {}, {}, 100); }

    // Sums over the entries, so pieces of one item split between several stacks are counted
    // together.
    int Held(std::uint32_t id) const {
        int n = 0;
        for (const ItemContainer& i : PlayerEntity::CurrentCharacter.Inventory)
            if (i.MetaID() == id) n += i.Count;
        return n;
    }
    // The stored record of the current character.
    const CharacterSlot& Mine() const {
        // The table tests store a new character for each row in the same account, so the record is
        // found by the current GUID and not by its place.
        for (const CharacterSlot& slot : PlayerEntity::LocalData().record().CharacterSlots)
            if (slot.key == PlayerEntity::CurrentCharacter.GUID) return slot;
        // Marks the test as failed but goes on, because a reference has to be returned.
        ADD_FAILURE() << "no stored character";
        return Stored();
    }
    // The stored inventory's pieces of that id, read back from the record.
    int StoredPieces(std::uint32_t id) const {
        int n = 0;
        for (const KeyValSlot& entry : Mine().Inventory) {
            // An entry that does not read back as an item counts for nothing, so a badly written
            // text shows up as missing pieces.
            auto item = ItemContainer::Deserialize(entry.value, Op::Items());
            if (item && item->MetaID() == id) n += item->Count;
        }
        return n;
    }
};

TEST_F(TradeTest, BuyingPaysAndAddsTogetherOrNotAtAll) {
    struct Case {
        std::uint32_t id;
        int gold, count, price;
        bool bought;
        int goldAfter, heldAfter;
    };
    // Three at 15 cost 45: 100 leaves 55, 45 leaves 0 and 44 is refused. INT_MAX pieces at 3 would
    // wrap in 32 bits to 2147483645, just under the gold held, and so look affordable.
    const Case cases[] = {
        {Item::Herb, 100, 3, 15, true, 55, 3},
        {Item::Herb, 45, 3, 15, true, 0, 3},
        {Item::Herb, 44, 3, 15, false, 44, 0},                 // short by one
        {Item::Badge, 0, 1, 0, true, 0, 1},                    // free
        {Item::Herb, 100, 0, 15, false, 100, 0},               // nothing asked
        {Item::Herb, INT_MAX, INT_MAX, 3, false, INT_MAX, 0},  // the sum is wide, not wrapped
        {999999, 100, 1, 1, false, 100, 0},                    // no definition
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " x" << c.count << " at " << c.price);
        // A new character for each row keeps goods and gold of earlier rows out of the counts.
        StoreCharacter(CaseGuid(++n), {}, {}, c.gold);
        EXPECT_EQ(Op::BuyItem(c.id, 0, c.count, c.price), c.bought);
        EXPECT_EQ(Live().GetGold(), c.goldAfter);
        EXPECT_EQ(Held(c.id), c.heldAfter);
        EXPECT_EQ(Mine().chGold, std::to_string(c.goldAfter));
        EXPECT_EQ(StoredPieces(c.id), c.heldAfter);
    }
}

TEST_F(TradeTest, ABoughtStackJoinsTheHeldOne) {
    Give(Item::Herb, 0, 2);
    ASSERT_TRUE(Op::BuyItem(Item::Herb, 0, 4, 1));
    ASSERT_EQ(Live().Inventory.size(), 1u);
    EXPECT_EQ(Live().Inventory[0].Count, 6);
    // The stored entry carries the joined count of 6, not the 4 pieces just bought.
    EXPECT_EQ(StoredPieces(Item::Herb), 6);
}

TEST_F(TradeTest, SellingPartOrAllOfAStack) {
    struct Case {
        int held, sold, goldEach, goldAfter, left;
        bool entryStays;
    };
    // Payment is for pieces that leave the stack: 3 x 7 gives 121 from 100, and asking for 9 of 4
    // pays 4 x 7, giving 128.
    const Case cases[] = {{7, 3, 7, 121, 4, true},
                          {4, 4, 7, 128, 0, false},
                          {4, 9, 7, 128, 0, false},  // more than held: the stack goes, paid as held
                          {5, 0, 2, 100, 5, true}};  // nothing sold, stored again
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sold << " of " << c.held);
        const std::string guid = CaseGuid(++n);
        StoreCharacter(guid, {}, {}, 100);
        // A copy, so its UID can still be used after the sale has erased the entry from the
        // inventory.
        const ItemContainer entry = Give(Item::Herb, 0, c.held);
        // Puts the stack in the stored record too, so there is a stored entry for the sale to
        // shrink or remove.
        PlayerSaveHandler::UploadInventoryItem(guid, entry.UID, entry.Serialize());
        int stored = 0;
        ASSERT_TRUE(Op::SellItem(entry.UID, c.sold, c.goldEach, [&stored] { ++stored; }));
        app.Drain();
        EXPECT_EQ(stored, 1);
        EXPECT_EQ(Live().GetGold(), c.goldAfter);
        EXPECT_EQ(Held(Item::Herb), c.left);
        EXPECT_EQ(Mine().chGold, std::to_string(c.goldAfter));
        EXPECT_EQ(StoredPieces(Item::Herb), c.left);
        EXPECT_EQ(Mine().Inventory.size(), c.entryStays ? 1u : 0u);
    }
}

TEST_F(TradeTest, SaleGoldIsHeldAtTheTopOfItsRange) {
    StoreCharacter(CaseGuid(50), {}, {}, INT_MAX - 5);
    const ItemContainer entry = Give(Item::Herb, 0, 1000);
    // The payment of 1000 x INT_MAX is far outside an int, and only 5 more fit; the total stops at
    // INT_MAX instead of turning negative. The empty completion is allowed.
    ASSERT_TRUE(Op::SellItem(entry.UID, 1000, INT_MAX, {}));
    EXPECT_EQ(Live().GetGold(), INT_MAX);
}

TEST_F(TradeTest, ARefusedSaleChangesNothing) {
    const ItemContainer entry = Give(Item::Herb, 0, 3);
    EXPECT_FALSE(Op::SellItem("00000000", 1, 7, {}));
    // Accepting a negative count would take gold away and enlarge the stack.
    EXPECT_FALSE(Op::SellItem(entry.UID, -1, 7, {}));
    EXPECT_EQ(Live().GetGold(), 100);
    EXPECT_EQ(Held(Item::Herb), 3);
}

TEST_F(TradeTest, BuyingASpellPaysAndLearnsInOneStore) {
    Live().CharacterSpells = {4};
    EXPECT_TRUE(Op::BuySpell(9, 60));
    EXPECT_EQ(Live().GetGold(), 40);
    EXPECT_EQ(Live().CharacterSpells, (std::vector<int>{4, 9}));
    EXPECT_EQ(Mine().chGold, "40");
    EXPECT_EQ(Mine().gsps, "4,9");
    // Learned already, or short: nothing changes.
    EXPECT_FALSE(Op::BuySpell(9, 1));
    EXPECT_FALSE(Op::BuySpell(11, 41));
    EXPECT_EQ(Live().GetGold(), 40);
    EXPECT_EQ(Mine().gsps, "4,9");
}

TEST_F(TradeTest, OnlineEachTradeIsOneUpdate) {
    WorkerOnline online;
    PlayerSaveHandler::OFFLINE = false;
    IPlayerSaveOnline::SetCurrent(&online);
    // A fixed UID makes the stored text predictable, so the recorded calls can be compared whole.
    Op::NewItemUID = [] { return std::string("0000000a"); };
    ASSERT_TRUE(Op::BuyItem(Item::Herb, 0, 2, 15));
    // Copied out before the sale removes the entry that holds it.
    const std::string uid = Live().Inventory.back().UID;
    int stored = 0;
    ASSERT_TRUE(Op::SellItem(uid, 2, 7, [&stored] { ++stored; }));
    Live().CharacterSpells = {};
    ASSERT_TRUE(Op::BuySpell(4, 10));
    online.Flush();
    app.Drain();
    IPlayerSaveOnline::SetCurrent(nullptr);
    PlayerSaveHandler::OFFLINE = true;
    EXPECT_EQ(stored, 1);
    // Gold and goods travel in one call each time: 100 - 2 x 15 = 70, then 70 + 2 x 7 = 84, then
    // 84 - 10 = 74. A bought entry is sent as its full text, a sold one by its UID alone.
    EXPECT_EQ(online.calls, (std::vector<std::string>{
                                "StoreTrade 70 +" + std::to_string(Item::Herb) + "_0_2_0000000a",
                                "StoreTrade 84 -0000000a", "StoreTrade 74 spells 4"}));
}

}  // namespace
}  // namespace tharnvale::testing
