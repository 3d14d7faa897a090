// Data files are edited by hand: every record must read its defaults from an empty object,
// refuse what it does not know, and point at the offending value.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "game/data/model/attack_info.h"
#include "game/data/model/meta_item.h"
#include "game/data/model/npc_data.h"
#include "game/data/storages/character_balance_storage.h"
#include "game/data/storages/indexed_storages.h"
#include "game/data/storages/meta_item_storage.h"

namespace tharnvale {
namespace {

using ::testing::HasSubstr;

Json Parse(const char* text) {
    return Json::parse(text);
}

// Runs the read and hands back the message of whatever std::exception it throws. A read that
// succeeds gives an empty string, so a HasSubstr check on a non-empty text fails when nothing was
// refused.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Three records of different shape are read from the same empty object. A default changed in one
// of the models has to be changed here too, since data files that leave the field out take on the
// new value.
TEST(RecordJson, AnEmptyObjectGivesTheDefaults) {
    HitSegment segment;
    from_json(Parse("{}"), segment);
    EXPECT_FLOAT_EQ(segment.CollisionTime, 0.3f);
    EXPECT_FLOAT_EQ(segment.EndCollisionTime, 2.0f);
    EXPECT_FLOAT_EQ(segment.multDmg, 1.0f);
    // The default curve is sampled at one point and returns its own input, 0.25 for 0.25, as a
    // straight line from 0 to 1 would.
    EXPECT_FLOAT_EQ(segment.RotationCurve.Evaluate(0.25f), 0.25f);

    NPCData npc;
    from_json(Parse("{}"), npc);
    EXPECT_EQ(static_cast<int>(npc.FightModel), 0);
    EXPECT_EQ(npc.Base_Move_Speed, (std::vector<float>{1.45f, 4.0f}));
    EXPECT_EQ(npc.GoldReward, (std::vector<int>{0, 1}));
    EXPECT_EQ(npc.NpcName, "NoNameVorrik");
    EXPECT_EQ(npc.WrapperData, CharacterWrapperData{});

    CharacterBalanceStorage balance;
    from_json(Parse("{}"), balance);
    // The size is asserted before the indexing below; the table has 80 entries, so index 79 is the
    // last one and a shorter table stops the test here instead of being read past its end.
    ASSERT_EQ(balance.ExpLvlUp.size(), 80u);
    EXPECT_EQ(balance.ExpLvlUp[0], 123u);
    EXPECT_EQ(balance.ExpLvlUp[1], 493u);
    EXPECT_EQ(balance.ExpLvlUp[2], 1108u);
    EXPECT_EQ(balance.ExpLvlUp[19], 62963u);
    EXPECT_EQ(balance.ExpLvlUp[79], 1422222u);
}

// The item goes through read, write, read and write again. The two written documents must be
// equal, but a field dropped by both writes would leave them equal as well, so the fields checked
// one by one are compared with the values of the first text.
TEST(RecordJson, EveryFieldSurvivesAWriteAndARead) {
    // EnchantType and WearType are given by name and MetaItemArchType by number, so this one
    // record also shows that an enum may be spelled either way: 1 reads as Armor.
    auto item = ReadMetaItem(Parse(R"({"Class": "MetaWearObject", "MetaID": 501,
        "Name": "Leather jerkin", "EnchantType": "LightArmor", "MetaItemArchType": 1,
        "CustomBaseStats": [20, 5], "PrefabIds": [17, 18], "WearType": "Armor"})"));
    Json written;
    WriteMetaItem(written, *item);
    auto again = ReadMetaItem(written);
    // The reader picks the type from "Class", so the cast succeeds only if the writer put the
    // class name back into the document.
    auto* wear = dynamic_cast<const MetaWearObject*>(again.get());
    ASSERT_NE(wear, nullptr);
    EXPECT_EQ(wear->MetaID, 501u);
    EXPECT_EQ(wear->EnchantType, EnchantType::LightArmor);
    EXPECT_EQ(wear->MetaItemArchType, MetaItemArchType::Armor);
    EXPECT_EQ(wear->WearType, WearType::Armor);
    EXPECT_EQ(wear->PrefabIds, (std::vector<int>{17, 18}));
    Json rewritten;
    WriteMetaItem(rewritten, *again);
    EXPECT_EQ(rewritten, written);
}

// One row of the refusal table: a label, the document to read, and a piece of text that the error
// must contain.
struct BadRecord {
    const char* what;
    const char* json;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// row in place of the struct's raw bytes.
void PrintTo(const BadRecord& c, std::ostream* os) {
    *os << c.what;
}

class RefusedRecord : public ::testing::TestWithParam<BadRecord> {};

TEST_P(RefusedRecord, NamesTheField) {
    const BadRecord& c = GetParam();
    // Parsing stays outside ErrorOf: a row whose text is not JSON at all then fails the test
    // instead of passing as a refused record.
    const Json j = Parse(c.json);
    const std::string error = ErrorOf([&] {
        MetaItemStorage items;
        from_json(j, items);
    });
    EXPECT_THAT(error, HasSubstr(c.expected)) << c.what;
}

// The expected text is either the path to the value, such as /Items/0/Price for the Price of the
// first item, or the words of the message. Most rows give no "Class" and are read as the default
// class; that class refuses WearType, which a MetaWearObject accepts in the test above.
INSTANTIATE_TEST_SUITE_P(
    Items, RefusedRecord,
    ::testing::Values(
        BadRecord{"typo", R"({"Items": [{"MetaID": 1, "Prce": 3}]})", "/Items/0/Prce"},
        BadRecord{"string for int", R"({"Items": [{"MetaID": 1, "Price": "3"}]})",
                  "/Items/0/Price"},
        BadRecord{"fraction for int", R"({"Items": [{"MetaID": 1, "Price": 2.5}]})",
                  "expected an integer"},
        BadRecord{"negative id", R"({"Items": [{"MetaID": -4}]})", "/Items/0/MetaID"},
        BadRecord{"no id", R"({"Items": [{"Name": "x"}]})", "needs its MetaID"},
        BadRecord{"unknown class", R"({"Items": [{"Class": "MetaSword", "MetaID": 1}]})",
                  "unknown item class 'MetaSword'"},
        BadRecord{"enum by number", R"({"Items": [{"MetaID": 1, "EnchantType": 9}]})",
                  "9 is not a EnchantType"},
        BadRecord{"enum by name", R"({"Items": [{"MetaID": 1, "EnchantType": "Gold"}]})",
                  "'Gold' is not a EnchantType"},
        BadRecord{"subclass field on a weapon", R"({"Items": [{"MetaID": 1, "WearType": 0}]})",
                  "unknown field 'WearType'"}));

// A record's id is its index in the array. The first spell leaves it out and gets 0, the second
// states 1 and agrees with its place, and a 3 at index 0 is refused with the path of the id.
TEST(RecordJson, IndexedRecordsTakeTheirPositionAsId) {
    SpellsStorage spells;
    from_json(Parse(R"({"Spells": [{"Name": "a"}, {"MetaID": 1, "Name": "b"}]})"), spells);
    ASSERT_EQ(spells.Spells.size(), 2u);
    EXPECT_EQ(spells.Spells[0].MetaID, 0);
    EXPECT_EQ(spells.Spells[1].MetaID, 1);
    EXPECT_THAT(ErrorOf([] {
                    SpellsStorage s;
                    from_json(Parse(R"({"Spells": [{"MetaID": 3}]})"), s);
                }),
                HasSubstr("/Spells/0/MetaID"));
}

// The other arrays have two entries to match the two keys, so the single entry of Ally is the one
// mismatch the error can name.
TEST(RecordJson, PlacementArraysMustRunInParallel) {
    EXPECT_THAT(ErrorOf([] {
                    NPCBData d;
                    from_json(Parse(R"({"NPCKey": ["a", "b"], "Ally": [true],
                        "npcPosition": [{}, {}], "RespTime": [0, 0], "canPatrol": [false, false],
                        "PatrolPoints": [{}, {}], "spawnRadius": [[0, 0], [0, 0]]})"),
                              d);
                }),
                HasSubstr("'Ally' has 1 entries"));
}

// The recipe stands before its resource in the list, so links can be set only once the whole list
// has been read. Id 777 belongs to no item: its slot stays as null rather than being dropped,
// which keeps the resources in step with their counts, 3 for the first and 1 for the second.
TEST(RecordJson, RecipesLinkTheirResources) {
    MetaItemStorage items;
    from_json(Parse(R"({"Items": [
        {"Class": "MetaRecepiesObject", "MetaID": 9, "MetaResourcesObjects": [23121, 777],
         "countMetaResourcesObjects": [3, 1]},
        {"Class": "MetaResourcesObject", "MetaID": 23121}]})"),
              items);
    auto* recipe = dynamic_cast<const MetaRecepiesObject*>(items.GetMetaItem(9).get());
    ASSERT_NE(recipe, nullptr);
    ASSERT_EQ(recipe->MetaResourcesObjects.size(), 2u);
    // Comparing pointers shows that the recipe shares the storage's own item and holds no copy of
    // it.
    EXPECT_EQ(recipe->MetaResourcesObjects[0], items.GetMetaItem(23121));
    EXPECT_EQ(recipe->MetaResourcesObjects[1], nullptr);
}

}  // namespace
}  // namespace tharnvale
