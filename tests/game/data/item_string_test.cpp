/*
 * Checks the text form of item instances, id_state_count_uid, in both directions: single items,
 * equipment slots and the inventory. Most tests resolve ids against the same small storage of two
 * definitions, so an id outside it stands for unknown content. Reading yields an optional result
 * plus an error text, and one bad entry fails the whole list. Writing what was read must give back
 * the same text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comma_locale.h"
#include "engine/core/random.h"
#include "game/data/model/char_info.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/data/strings/item_string.h"

namespace tharnvale {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Defines ids 23121 and 22 and nothing else; the tests rely on other ids, such as 999, staying
// unresolved.
MetaItemStorage TwoItems() {
    MetaItemStorage items;
    auto metal = std::make_shared<MetaResourcesObject>(23121);
    metal->Name = "Metal pieces";
    items.Items.push_back(metal);
    items.Items.push_back(std::make_shared<MetaItemObject>(22));
    return items;
}

struct ItemText {
    std::uint32_t id;
    int state;
    int count;
    const char* uid;
    const char* text;
    bool known;
};

const ItemText kItemTexts[] = {
    {23121, 0, 14, "0a1b2c3d", "23121_0_14_0a1b2c3d", true},
    {22, 10, 1, "ffffffff", "22_10_1_ffffffff", true},
    {22, -3, 0, "00000000", "22_-3_0_00000000", true},
    // An id nobody defines is kept, so writing the instance back loses nothing.
    {4000000000u, 2, 5, "12345678", "4000000000_2_5_12345678", false},
};

// Shared by the plain and the comma-locale test. It returns void because ASSERT_TRUE leaves the
// function with a bare return.
void CheckItemTexts() {
    const MetaItemStorage items = TwoItems();
    for (const ItemText& c : kItemTexts) {
        ItemContainer item = ItemContainer::WithUID(c.uid);
        item.MetaItem = items.GetMetaItem(c.id);
        // For the last row GetMetaItem finds nothing, so this id is the only source of the number
        // that gets written. It is set for known ids too, where the text must come out the same.
        item.SetUnresolvedId(c.id);
        item.State = c.state;
        item.Count = c.count;
        EXPECT_EQ(item.Serialize(), c.text);

        std::string error;
        const auto read = ItemContainer::Deserialize(c.text, items, &error);
        // Stops here on failure, since the lines below dereference the result.
        ASSERT_TRUE(read) << c.text << ": " << error;
        EXPECT_EQ(read->MetaID(), c.id);
        EXPECT_EQ(read->State, c.state);
        EXPECT_EQ(read->Count, c.count);
        EXPECT_EQ(read->UID, c.uid);
        EXPECT_EQ(read->MetaItem != nullptr, c.known) << c.text;
        EXPECT_EQ(read->Serialize(), c.text);
    }
}

TEST(ItemString, WritesAndReadsTheFourFields) {
    CheckItemTexts();
}

using ItemStringUnderCommaLocale = testing::CommaDecimalLocale;
// Ids and counts have to be written as bare digits under this locale as well: a group separator
// inside 4000000000 would change the text.
TEST_F(ItemStringUnderCommaLocale, IsTheSame) {
    CheckItemTexts();
}

class MalformedItemString : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedItemString, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(ItemContainer::Deserialize(GetParam(), TwoItems(), &error));
    EXPECT_THAT(error, HasSubstr("item string"));
}

// Besides wrong field counts, the rows probe the limits of each field. The id 4294967296 is 2^32,
// one more than 32 unsigned bits hold, and 99999999999 does not fit an int count. A uid must be
// exactly eight lowercase hex digits, so seven, nine and uppercase are refused. "-1" marks an
// empty slot in a list but is no item by itself.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedItemString,
                         ::testing::Values("", "-1", "23121", "23121_0_14", "23121_0_14_0a1b2c3d_9",
                                           "abc_0_1_0a1b2c3d", "-5_0_1_0a1b2c3d",
                                           "4294967296_0_1_0a1b2c3d", "23121_x_1_0a1b2c3d",
                                           "23121_0_1.5_0a1b2c3d", "23121_0_99999999999_0a1b2c3d",
                                           "23121_0_1_0A1B2C3D", "23121_0_1_0a1b2c3",
                                           "23121_0_1_0a1b2c3dd", "23121__1_0a1b2c3d"));

// Equipment has 13 slots, and each one is written even when empty, so the position in the list
// identifies the slot.
TEST(EquipmentStrings, EmptySlotsAreMinusOneBothWays) {
    const CharInfo empty;
    const auto texts = SerializeEquipment(empty.Equiped);
    EXPECT_EQ(texts, std::vector<std::string>(13, "-1"));
    const auto read = DeserializeEquipment(texts, TwoItems());
    ASSERT_TRUE(read);
    for (const auto& slot : *read) EXPECT_FALSE(slot.has_value());
}

TEST(EquipmentStrings, SlotKeysPlaceEachItemAndMustStayInside) {
    const MetaItemStorage items = TwoItems();
    const std::vector<std::string> texts = {"22_1_1_aaaaaaaa", "-1", "23121_0_3_bbbbbbbb"};
    // The key at position i names the slot for the text at position i. The first text goes to slot
    // 2, the "-1" leaves slot 0 empty and the third text fills slot 1.
    const auto placed = DeserializeItemContainers(texts, {"2", "0", "1"}, items);
    ASSERT_TRUE(placed);
    ASSERT_EQ(placed->size(), 3u);
    EXPECT_FALSE((*placed)[0].has_value());
    EXPECT_EQ((*placed)[1]->UID, "bbbbbbbb");
    EXPECT_EQ((*placed)[2]->UID, "aaaaaaaa");

    // With three texts the valid slots are 0 to 2, so 3 and -1 fall outside. The other two lists
    // have a key too few and a key that is not a number.
    for (const std::vector<std::string>& keys : std::vector<std::vector<std::string>>{
             {"0", "1", "3"}, {"0", "-1", "2"}, {"0", "1"}, {"0", "one", "2"}}) {
        std::string error;
        EXPECT_FALSE(DeserializeItemContainers(texts, keys, items, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(EquipmentStrings, OneBadStringLeavesTheCharactersEquipmentAsItWas) {
    const MetaItemStorage items = TwoItems();
    CharInfo info;
    info.Equiped[10] = ItemContainer::Deserialize("22_0_1_cccccccc", items);
    std::vector<std::string> texts(13, "-1");
    texts[3] = "22_0_1_dddddddd";
    // The uid is missing. The valid entry in slot 3 comes before this one, so the test would
    // notice a reader that applied entries as it went.
    texts[7] = "22_0_1";
    std::string error;
    const auto read = DeserializeEquipment(texts, items, &error);
    // Assigning only after a complete read is what keeps the old item in slot 10.
    if (read) info.Equiped = *read;
    EXPECT_FALSE(read);
    EXPECT_THAT(error, HasSubstr("22_0_1"));
    EXPECT_FALSE(info.Equiped[3].has_value());
    EXPECT_EQ(info.Equiped[10]->UID, "cccccccc");
    // Twelve empty slots are refused although each entry is valid, because the length has to match
    // the 13 slots.
    EXPECT_FALSE(DeserializeEquipment(std::vector<std::string>(12, "-1"), items));
}

TEST(EquipmentStrings, TheInventoryIsOneStringPerEntryInOrder) {
    const MetaItemStorage items = TwoItems();
    std::vector<ItemContainer> inventory;
    EXPECT_TRUE(SerializeInventory(inventory).empty());
    inventory.push_back(*ItemContainer::Deserialize("23121_0_14_0a1b2c3d", items));
    inventory.push_back(*ItemContainer::Deserialize("22_3_1_ffff0000", items));
    const auto texts = SerializeInventory(inventory);
    EXPECT_EQ(texts, (std::vector<std::string>{"23121_0_14_0a1b2c3d", "22_3_1_ffff0000"}));
    const auto read = DeserializeItemContainers(texts, items);
    ASSERT_TRUE(read);
    // The outer dereference opens the result of the whole read, the inner one a single slot, which
    // could be empty in an equipment list.
    EXPECT_EQ(*(*read)[0], inventory[0]);
    EXPECT_EQ(*(*read)[1], inventory[1]);
}

TEST(ItemContainer, NewInstancesTakeAFreshEightDigitUid) {
    const MetaItemStorage items = TwoItems();
    const ItemContainer herb(23121, items);
    // MatchesRegex has to match the whole string, so this also fixes the length at eight.
    EXPECT_THAT(herb.UID, MatchesRegex("[0-9a-f]{8}"));
    EXPECT_EQ(herb.Count, 1);
    EXPECT_EQ(herb.State, 0);
    EXPECT_EQ(herb.MetaItem, items.GetMetaItem(23121));
    EXPECT_NE(ItemContainer().UID, ItemContainer().UID);

    // Two generators with the same seed must yield the same uid, so the uid depends on nothing but
    // the generator passed in.
    engine::Random a(5), b(5);
    EXPECT_EQ(ItemContainer::GenerateUID(a), ItemContainer::GenerateUID(b));

    const ItemContainer unknown(999, items);
    EXPECT_EQ(unknown.MetaItem, nullptr);
    EXPECT_EQ(unknown.MetaID(), 999u);
}

}  // namespace
}  // namespace tharnvale
