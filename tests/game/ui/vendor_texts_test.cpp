// The vendor windows' words and sums as tables: grades, half prices, limits, button texts,
// the preview by family, the orders of the lists, and the pinned spell numbers.

#include <gmock/gmock.h>

#include <climits>
#include <clocale>

#include "game/ui/windows/vendor_texts.h"
#include "vendor_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The exact hundreds from 100 to 600 turn into letters. A value between two grades, zero and a
// negative one stay digits.
TEST(VendorTexts, WeaponGradesAndOtherValuesAsNumbers) {
    const std::pair<int, const char*> cases[] = {{600, "S"},   {500, "A"}, {400, "B"},
                                                 {300, "C"},   {200, "D"}, {100, "E"},
                                                 {450, "450"}, {0, "0"},   {-100, "-100"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(GradeName(value), text) << value;
}

// First row: half of 5 is 2, and three pieces bring 6, where halving the total of 15 would give 7.
// They cost 15 to buy, and 100 gold pays for 20.
TEST(VendorTexts, SumsOfBuyingAndSelling) {
    struct Case {
        int price, count, gold;
        int salePrice;
        // Sums are wider than the prices and counts: the last row's cost is three times INT_MAX,
        // which an int cannot hold.
        long long saleGold, cost;
        int limit;
    };
    const Case cases[] = {
        {5, 3, 100, 2, 6, 15, 20},  // odd price: the half is taken per piece
        {7, 1, 6, 3, 3, 7, 0},      // short of one piece
        {0, 4, 100, 0, 0, 0, 0},    // free: no count to offer
        {15, 0, 44, 7, 0, 0, 2},    // nothing chosen
        {3, INT_MAX, INT_MAX, 1, INT_MAX, 3LL * INT_MAX, INT_MAX / 3},  // wide, not wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.price << " x" << c.count);
        EXPECT_EQ(SalePrice(c.price), c.salePrice);
        EXPECT_EQ(SaleGold(c.count, c.price), c.saleGold);
        // The cost takes no account of the gold at hand: in the second row one piece costs 7
        // though there is 6.
        EXPECT_EQ(PurchaseCost(c.count, c.price), c.cost);
        // A price of 0 gives a limit of 0 instead of a division by zero.
        EXPECT_EQ(BuyLimit(c.gold, c.price), c.limit);
    }
}

TEST(VendorTexts, ButtonAndQuestionTexts) {
    EXPECT_EQ(BuyButtonText(120), "Buy for 120");
    EXPECT_EQ(SellButtonText(5), "Sell for 2");
    EXPECT_EQ(BuyQuestion("Iron sword", 120), "Buy Iron sword for 120 gold?");
    EXPECT_EQ(SellQuestion("Shrine badge", 7), "Sell Shrine badge for 3 gold?");
    // The first number is the item's present level and the second the pieces held. Zero or fewer
    // pieces give the refusal whatever the level; otherwise the text names the next level, so
    // level 2 offers +3.
    EXPECT_EQ(EnchantButtonText(0, 0), "You do not have Metal Piece");
    EXPECT_EQ(EnchantButtonText(4, -1), "You do not have Metal Piece");
    EXPECT_EQ(EnchantButtonText(2, 5), "Try to Enchant +3(5 Metal Pieces)");
}

TEST(VendorTexts, ThePreviewFollowsTheFamily) {
    const GameData data = VendorWindowTest::Data();
    // Refers to the tables in data, which must live as long as the lambda is used.
    const auto item = [&data](std::uint32_t id, int state, int count) {
        ItemContainer i(id, *data.MetaItemStorage);
        i.State = state;
        i.Count = count;
        return i;
    };
    // The flag picks the view: false gives plain values, true gives this level => the next. The
    // sword's first value is 10 at level 0, 18 at level 1 and 26 at level 2, while the third stays
    // 3.
    const ItemPreviewTexts weapon = PreviewTexts(item(VendorItem::Sword, 0, 1), false);
    EXPECT_EQ(weapon.statName, "Multiplyer Characteristics");
    EXPECT_THAT(weapon.bonuses, ElementsAre(Pair(0, "A"), Pair(1, "450")));
    // The column has a fixed order that the labels depend on: three names, three values, then the
    // description.
    EXPECT_THAT(weapon.column, ElementsAre("Physical Damage ", "Magical Damage ", "Disbalance",
                                           "10", "4", "3", "About Iron sword"));
    // The enchant view: this level and the next.
    EXPECT_THAT(PreviewTexts(item(VendorItem::Sword, 1, 1), true).column,
                ElementsAre("Physical Damage ", "Magical Damage ", "Disbalance", "18 => 26",
                            "8 => 12", "3 => 3", "About Iron sword"));
    const ItemPreviewTexts armour = PreviewTexts(item(VendorItem::Hauberk, 0, 1), false);
    EXPECT_EQ(armour.statName, "Bonus Characteristics");
    // Armour bonuses stay plain numbers, without the weapon's grades.
    EXPECT_THAT(armour.bonuses, ElementsAre(Pair(3, "2")));
    // The hauberk defines no additive value, so its third number is 0.
    EXPECT_THAT(armour.column, ElementsAre("Physical Defence", "Magical Defence", "Balance", "20",
                                           "5", "0", "About Chain hauberk"));
    EXPECT_EQ(PreviewTexts(item(VendorItem::Ring, 0, 1), false).statName, "Bonus Characteristics");
    // Goods have no stats: the count takes the first place, and the unused names and values are
    // filled with dashes and zeros so the column keeps its length.
    const ItemPreviewTexts herbs = PreviewTexts(item(VendorItem::Herb, 0, 14), false);
    EXPECT_EQ(herbs.statName, "No bonuses");
    EXPECT_TRUE(herbs.bonuses.empty());
    EXPECT_THAT(herbs.column,
                ElementsAre("Count", "-", "-", "14", "0", "0", "About Healing grass"));
}

TEST(VendorTexts, PriceOrderIsStableAndLeavesTheListAsGiven) {
    const GameData data = VendorWindowTest::Data();
    std::vector<ItemContainer> list;
    for (std::uint32_t id :
         {VendorItem::Hauberk, VendorItem::Sword, VendorItem::Herb, VendorItem::Badge})
        list.emplace_back(id, *data.MetaItemStorage);
    // Two of one price keep their order.
    list.emplace_back(VendorItem::Herb, *data.MetaItemStorage);
    // The count of 2 tells the second herb from the first; without it a swap of the two would go
    // unseen.
    list.back().Count = 2;
    // A copy to compare with afterwards, since the caller's list must keep its order.
    const std::vector<ItemContainer> given = list;
    std::vector<std::pair<std::uint32_t, int>> order;
    for (const ItemContainer& i : PriceSorted(list)) order.emplace_back(i.MetaID(), i.Count);
    EXPECT_THAT(order, ElementsAre(Pair(VendorItem::Badge, 1), Pair(VendorItem::Herb, 1),
                                   Pair(VendorItem::Herb, 2), Pair(VendorItem::Sword, 1),
                                   Pair(VendorItem::Hauberk, 1)));
    EXPECT_EQ(list, given);
}

// The herb and the metal drop out, the ring stays, and the worn pieces follow in slot order: 0
// before 10.
TEST(VendorTexts, TheEnchantListIsInventoryThenEquipmentWithoutGoods) {
    const GameData data = VendorWindowTest::Data();
    CharInfo c;
    for (std::uint32_t id : {VendorItem::Herb, VendorItem::Ring, VendorItem::Metal})
        c.Inventory.emplace_back(id, *data.MetaItemStorage);
    c.Equiped[0] = ItemContainer(VendorItem::Hauberk, *data.MetaItemStorage);
    c.Equiped[10] = ItemContainer(VendorItem::Sword, *data.MetaItemStorage);
    std::vector<std::uint32_t> ids;
    for (const ItemContainer& i : EnchantableItems(c)) ids.push_back(i.MetaID());
    EXPECT_THAT(ids, ElementsAre(VendorItem::Ring, VendorItem::Hauberk, VendorItem::Sword));
}

TEST(VendorTexts, SpellNumbersHaveOnePinnedForm) {
    // Whatever the process's culture, the point is ".".
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text the pointer refers
    // to.
    const std::string kept = before ? before : "C";
    // Here the decimal point would be a comma. Where this locale is not installed the call changes
    // nothing, and the expected texts are the same.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::pair<float, const char*> floats[] = {
        {0.0f, "-"}, {2.5f, "2.5"}, {2.0f, "2"}, {0.3f, "0.3"}, {12.75f, "12.75"}};
    // Zero turns into a dash, and needless decimals are dropped: 2.0 shows as 2.
    for (const auto& [value, text] : floats) EXPECT_EQ(SpellNumber(value), text) << value;
    EXPECT_EQ(SpellNumber(0), "-");
    EXPECT_EQ(SpellNumber(15), "15");
    MetaSpell spell(3);
    spell.Radius = 0;
    spell.CastTime = 0;
    spell.AfterCastDelay = 0;
    spell.Costs = {5, 0, 1};
    spell.Physical = true;
    // A time of nothing is still a time.
    EXPECT_THAT(SpellKindColumn(spell), ElementsAre("Physical", "-", "0"));
    // A cost of 0 shows as a dash, unlike a time of 0 in the kind column.
    EXPECT_THAT(SpellCostColumn(spell), ElementsAre("5", "-", "1"));
    spell.Physical = false;
    spell.Radius = 1.5f;
    spell.CastTime = 0.5f;
    spell.AfterCastDelay = 1.25f;
    // The last entry adds the cast time and the delay after it: 0.5 + 1.25 = 1.75.
    EXPECT_THAT(SpellKindColumn(spell), ElementsAre("Magical", "1.5", "1.75"));
    // The locale belongs to the whole process. The checks above are EXPECTs, which do not return
    // early, so this line is reached even when one fails.
    std::setlocale(LC_NUMERIC, kept.c_str());
}

}  // namespace
}  // namespace tharnvale::testing
