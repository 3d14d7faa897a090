/*
 * Checks the offline character store through its public calls and through the record behind them.
 * The fixture opens settings in a temporary profile and loads a store over them. A test changes
 * the store in memory, and where persistence matters it calls Save and then Restart, which loads a
 * fresh store from the same profile. Reads hand over their result in a callback before the call
 * returns, so tests preset a value that differs from the expected answer. Refused calls are
 * checked by comparing the whole record with a copy taken earlier. A second fixture plants text
 * that does not parse and follows it to its backup key.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/store/prefs.h"
#include "game/base/sh.h"
#include "game/progression/offline_store.h"
#include "game/test_support/temp_profile.h"
#include "store_fixtures.h"

namespace tharnvale {
namespace {

using testing::Creation;
using ::testing::ElementsAre;
using Texts = std::vector<std::string>;

// The comma goes in front of a value only once something has been written, so {1, 2, 3} gives
// "1,2,3", a single value has no comma and an empty list gives "".
std::string Joined(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + engine::NumberText::FormatInt(v);
    return out;
}

class OfflineStoreTest : public ::testing::Test {
protected:
    // Several tests provoke warnings and errors on purpose, so the console output is muted;
    // LogCapture still sees the lines.
    OfflineStoreTest() { engine::Log::SetStderr(false); }
    // The switch belongs to the whole process, not to the fixture, so it has to be turned on again
    // for the tests that follow.
    ~OfflineStoreTest() override { engine::Log::SetStderr(true); }

    // Drops the handle and the record in memory and reads them again, as a new process would.
    OfflineStore& Restart() {
        // The store was loaded from the raw pointer inside prefs, so it goes before prefs is
        // replaced. References taken from store or record() before this call dangle afterwards and
        // must be fetched again.
        store.reset();
        prefs = engine::Prefs::Open(profile.path());
        store = std::make_unique<OfflineStore>(OfflineStore::Load(prefs.get()));
        return *store;
    }

    // Declaration order matters for these three members: prefs needs the path of the profile, and
    // store needs the pointer from prefs. Destruction runs the other way round, so the store goes
    // first and the profile last.
    testing::TempProfile profile;
    std::unique_ptr<engine::Prefs> prefs = engine::Prefs::Open(profile.path());
    std::unique_ptr<OfflineStore> store =
        std::make_unique<OfflineStore>(OfflineStore::Load(prefs.get()));
};

TEST_F(OfflineStoreTest, ACreatedCharacterHoldsTheValuesOfANewSlot) {
    ASSERT_TRUE(store->CreateCharacter(Creation("g1", "Ann")));
    const CharacterSlot& slot = store->record().CharacterSlots.at(0);
    EXPECT_EQ(slot.Equiped.size(), 13u);
    // An equipment entry pairs the slot number as text with the serialized item. The last part of
    // the item text is its id, the same text that keys an inventory entry.
    EXPECT_EQ(slot.Equiped[0], (KeyValSlot{"0", "20001_0_1_0a000001"}));
    // "-1" is the value of an empty place, which still has its entry, so an index into Equiped
    // equals the slot number.
    EXPECT_EQ(slot.Equiped[12], (KeyValSlot{"12", "-1"}));
    EXPECT_THAT(slot.Inventory, ElementsAre(KeyValSlot{"0b000001", "31115_0_3_0b000001"},
                                            KeyValSlot{"0b000002", "40001_1_1_0b000002"}));
    // Attuned spells are filled up with -1 to six places, while the list of known spells below
    // keeps its own length: 5 and 9 give "5,9,-1,-1,-1,-1" here and "5,9" there.
    EXPECT_EQ(slot.atnsps, "5,9,-1,-1,-1,-1");
    EXPECT_EQ(slot.gsps, "5,9");
    EXPECT_EQ(slot.LC, "1");
    EXPECT_EQ(slot.hp, 100);
    EXPECT_EQ(slot.dead, -1);
    EXPECT_EQ(slot.pos, "-0_41?1_29?-11_62");
    EXPECT_EQ(slot.Level, "4");
    EXPECT_EQ(slot.ttc, "c");
    EXPECT_EQ(slot.CWSlot, "10");
    EXPECT_THAT(slot.Characteristics, ElementsAre(10, 11, 12, 13, 14, 15, 16, 17));
    // The account list gets its own guid and name pair beside the character slot. back() is used
    // because a reserved entry stands in front of the real ones.
    EXPECT_EQ(store->record().AccountSlots.back(), (KeyValSlot{"g1", "Ann"}));
}

TEST_F(OfflineStoreTest, SpellListsOfAClassWithoutSpellsAndWithMoreThanSixPlaces) {
    CharacterCreation none = Creation("g1", "None");
    none.spells = {};
    CharacterCreation many = Creation("g2", "Many");
    // Seven spells are one more than the attuned list holds, so the seventh is cut from atnsps but
    // stays in gsps.
    many.spells = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(store->CreateCharacter(none));
    ASSERT_TRUE(store->CreateCharacter(many));
    EXPECT_EQ(store->record().CharacterSlots[0].atnsps, "-1,-1,-1,-1,-1,-1");
    // With no spells the known list is empty text, whereas the attuned list above still has six
    // places of -1.
    EXPECT_EQ(store->record().CharacterSlots[0].gsps, "");
    EXPECT_EQ(store->record().CharacterSlots[1].atnsps, "1,2,3,4,5,6");
    EXPECT_EQ(store->record().CharacterSlots[1].gsps, "1,2,3,4,5,6,7");
}

TEST_F(OfflineStoreTest, BadCreationsChangeNothing) {
    ASSERT_TRUE(store->CreateCharacter(Creation("g1", "Ann")));
    // A copy, not a reference: a reference would follow the store and the comparison at the end
    // would compare the record with itself.
    const AccountData before = store->record();
    CharacterCreation shortEquipment = Creation("g2", "B");
    // Leaves twelve entries where a creation needs exactly thirteen.
    shortEquipment.equiped.pop_back();
    CharacterCreation badItem = Creation("g3", "C");
    // Three parts instead of four: the item id at the end is missing.
    badItem.inventory.push_back("31115_0_3");
    CharacterCreation tooManyCharacteristics = Creation("g4", "D");
    // Adds a ninth value to a list that holds eight.
    tooManyCharacteristics.characteristics.push_back(1);
    // Apart from the repeated "g1", each creation has a guid of its own, so it is refused for its
    // own defect and not as a duplicate. The names tried are blank, 25 characters long, or hold a
    // control character or the byte 0xFF. That last literal is split in two because a hex escape
    // takes every hex digit after it and would swallow the "b".
    for (const CharacterCreation& c :
         {shortEquipment, badItem, tooManyCharacteristics, Creation("g1", "Again"),
          Creation("g5", "  "), Creation("g6", std::string(25, 'n')), Creation("g7", "a\x01b"),
          Creation("g8",
                   "a\xFF"
                   "b")})
        EXPECT_FALSE(store->CreateCharacter(c)) << c.guid;
    EXPECT_EQ(store->record(), before);
}

TEST_F(OfflineStoreTest, CountListAndDeleteTheMiddleCharacter) {
    for (const char* g : {"g1", "g2", "g3"}) ASSERT_TRUE(store->CreateCharacter(Creation(g, g)));
    // Starts at -1 so that a missing callback can't pass for a count of zero.
    int64_t count = -1;
    store->CheckCountOfCharacters([&](int64_t n) { count = n; });
    EXPECT_EQ(count, 3);

    ASSERT_TRUE(store->DeleteCharacter("g2"));
    const CharacterListing list = store->UploadCharList();
    // The lists of a listing run in parallel: index 1 means g3 in each of them once g2 is gone.
    // Deleting from the middle would reveal a list that kept its old entry and shifted the others.
    EXPECT_THAT(list.keys, ElementsAre("g1", "g3"));
    EXPECT_THAT(list.names, ElementsAre("g1", "g3"));
    EXPECT_THAT(list.wrapperData, ElementsAre("appearance of g1", "appearance of g3"));
    EXPECT_EQ(list.equiped.at(1), testing::ThirteenSlots());
    EXPECT_EQ(list.slotsEq.at(0).front(), "0");
    EXPECT_EQ(list.slotsEq.at(0).back(), "12");
    // The reserved entry stays at the front and isn't a character, which is why three account
    // entries go with a count of two.
    EXPECT_THAT(store->record().AccountSlots,
                ElementsAre(KeyValSlot{"_ReservedSlot", "_ReservedSlot"}, KeyValSlot{"g1", "g1"},
                            KeyValSlot{"g3", "g3"}));
    store->CheckCountOfCharacters([&](int64_t n) { count = n; });
    EXPECT_EQ(count, 2);
}

// Every per-character write, saved, read back by its read after the process restarted.
TEST_F(OfflineStoreTest, EveryWriteReadsBackAfterARestart) {
    using Store = OfflineStore;
    // One row per write. The write runs on character g2, the read turns the answer into text so
    // that rows of different types fit one table, and expected is compared with that text.
    struct Case {
        const char* name;
        std::function<bool(Store&)> write;
        std::function<std::string(const Store&)> read;
        std::string expected;
    };
    // Makes a read function from a pointer to a getter that answers with text. The pointer is
    // captured by value because the returned function outlives this call. "no answer" remains if
    // the getter never calls back, and the failure message then shows it.
    auto text = [](void (Store::*get)(std::string_view, const Store::Answer<const std::string&>&)
                       const) {
        return [get](const Store& s) {
            std::string out = "no answer";
            (s.*get)("g2", [&](const std::string& v) { out = v; });
            return out;
        };
    };
    // The same for getters that answer with a number. Gold goes in as text and comes out as an
    // int, so "-35" also covers parsing a sign.
    auto number = [](void (Store::*get)(std::string_view, const Store::Answer<int>&) const) {
        return [get](const Store& s) {
            std::string out = "no answer";
            (s.*get)("g2", [&](int v) { out = engine::NumberText::FormatInt(v); });
            return out;
        };
    };
    const Case cases[] = {
        {"SetBosses", [](Store& s) { return s.SetBosses("g2", "0_3"); }, text(&Store::GetBosses),
         "0_3"},
        {"SetKNCP", [](Store& s) { return s.SetKNCP("g2", "0_4_7"); }, text(&Store::GetKNCP),
         "0_4_7"},
        {"AddSpell", [](Store& s) { return s.AddSpell("g2", "5,9,12"); }, text(&Store::GetSpells),
         "5,9,12"},
        {"AttuneSpells", [](Store& s) { return s.AttuneSpells("g2", "12,-1,-1,-1,-1,-1"); },
         text(&Store::GetAttunedSpells), "12,-1,-1,-1,-1,-1"},
        {"SetGold", [](Store& s) { return s.SetGold("g2", "-35"); }, number(&Store::GetGold),
         "-35"},
        {"SendHealth", [](Store& s) { return s.SendHealth("g2", 42); }, number(&Store::GetHealth),
         "42"},
        {"Dead", [](Store& s) { return s.Dead("g2", 1); }, number(&Store::GetStatusDead), "1"},
        {"SetLCheckPoint", [](Store& s) { return s.SetLCheckPoint("g2", 7); },
         number(&Store::GetLastCheckPoint), "7"},
        {"SetProgress", [](Store& s) { return s.SetProgress("g2", 3); },
         number(&Store::CheckProgress), "3"},
        {"ChangeCWESlot", [](Store& s) { return s.ChangeCWESlot("g2", 12); },
         number(&Store::GetCWESlot), "12"},
        {"SetExp and SetFp", [](Store& s) { return s.SetExp("g2", "1234") && s.SetFp("g2", 6); },
         [](const Store& s) {
             // Two writes share this row because one getter answers with both values.
             std::string out = "no answer";
             s.GetExpFp("g2", [&](int exp, int fp) {
                 out = engine::NumberText::FormatInt(exp) + "/" + engine::NumberText::FormatInt(fp);
             });
             return out;
         },
         "1234/6"},
        {"UploadCharacteristics and SetLvl",
         [](Store& s) {
             // The third argument is the number of free points left, read back below as fp 3. The
             // eighth characteristic, 99, breaks the run of small numbers so that a lost last
             // value would show.
             return s.UploadCharacteristics("g2", {1, 2, 3, 4, 5, 6, 7, 99}, 3) &&
                    s.SetLvl("g2", 12);
         },
         [](const Store& s) {
             std::string out = "no answer";
             s.GetCharacterParams("g2", [&](int level, const std::vector<int>& c) {
                 out = engine::NumberText::FormatInt(level) + ":" + Joined(c);
             });
             // Level and characteristics come from one getter and the points from another; the
             // second callback appends to the text of the first, so their order fixes the expected
             // string.
             s.GetExpFp("g2",
                        [&](int, int fp) { out += " fp " + engine::NumberText::FormatInt(fp); });
             return out;
         },
         "12:1,2,3,4,5,6,7,99 fp 3"},
        {"Position", [](Store& s) { return s.Position("g2", 2, "10_50?-3_00?0_25"); },
         [](const Store& s) {
             std::string out = "no answer";
             s.GetPosition("g2", [&](int scene, const std::string& pos) {
                 out = engine::NumberText::FormatInt(scene) + " " + pos;
             });
             return out;
         },
         "2 10_50?-3_00?0_25"},
        {"UploadEquiped", [](Store& s) { return s.UploadEquiped("g2", 5, "50001_3_1_0c000005"); },
         [](const Store& s) {
             std::string out = "no answer";
             s.GetCharacterData(
                 "g2", [&](const std::string& wrapper, const Texts& equiped, const Texts& slots) {
                     // The size shows that the upload replaced place 5 and didn't append a
                     // fourteenth entry.
                     out = wrapper + "|" + equiped.at(5) + "|" + slots.at(5) + "|" +
                           engine::NumberText::FormatInt(static_cast<long long>(equiped.size()));
                 });
             return out;
         },
         "appearance of Bea|50001_3_1_0c000005|5|13"},
        {"UploadInventoryItem and RemoveFromInventorItem",
         [](Store& s) {
             // Covers the three outcomes for an inventory entry: a known id is overwritten in its
             // place, a new id is appended, and 0b000002 is removed. That leaves the two items in
             // the expected order.
             return s.UploadInventoryItem("g2", "0b000001", "31115_0_9_0b000001") &&
                    s.UploadInventoryItem("g2", "0c000003", "31116_0_1_0c000003") &&
                    s.RemoveFromInventorItem("g2", "0b000002");
         },
         [](const Store& s) {
             std::string out = "no answer";
             s.GetCharacterInventory("g2", [&](const Texts& items) {
                 // Clears the preset text first, so an empty inventory would read as "" and not as
                 // "no answer".
                 out.clear();
                 for (const std::string& item : items) out += item + ";";
             });
             return out;
         },
         "31115_0_9_0b000001;31116_0_1_0c000003;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The row before saved its characters in the same profile, and creating a guid that exists
        // is refused. The results are ignored because on the first round there is nothing to
        // delete.
        for (const char* g : {"g1", "g2", "g3"}) store->DeleteCharacter(g);
        ASSERT_TRUE(store->CreateCharacter(Creation("g1", "Ann")));
        ASSERT_TRUE(store->CreateCharacter(Creation("g2", "Bea")));
        ASSERT_TRUE(c.write(*store));
        // The write changes only the record in memory; without Save the restart below would load
        // the state from before it.
        ASSERT_TRUE(store->Save());
        // Reads from the store that Restart returns, so the answer comes from the profile and not
        // from memory.
        EXPECT_EQ(c.read(Restart()), c.expected);
        // Ann was created first and sits at index 0. Comparing her slot with a freshly built one
        // catches a write that went to the wrong character.
        EXPECT_EQ(store->record().CharacterSlots.at(0),
                  *BuildCharacterSlot(Creation("g1", "Ann"), nullptr))
            << "the other character changed";
    }
}

TEST_F(OfflineStoreTest, InventoryReadsSkipOnlyTheFirstReservedEntry) {
    CharacterCreation empty = Creation("g1", "Ann");
    empty.inventory = {};
    ASSERT_TRUE(store->CreateCharacter(empty));
    // The preset entry proves that the callback ran and delivered an empty list.
    Texts items = {"stale"};
    store->GetCharacterInventory("g1", [&](const Texts& got) { items = got; });
    EXPECT_TRUE(items.empty());

    // The reserved entry is in first place because the inventory was empty. The read leaves it out
    // and returns just the item added after it.
    store->UploadInventoryItem("g1", "_ReservedSlot", "_ReservedSlot");
    store->UploadInventoryItem("g1", "0b000001", "31115_0_1_0b000001");
    store->GetCharacterInventory("g1", [&](const Texts& got) { items = got; });
    EXPECT_THAT(items, ElementsAre("31115_0_1_0b000001"));

    // Removing an id that isn't there counts as success and leaves the list as it was, unlike an
    // unknown character, which gives false.
    EXPECT_TRUE(store->RemoveFromInventorItem("g1", "0fffffff"));
    store->GetCharacterInventory("g1", [&](const Texts& got) { items = got; });
    EXPECT_THAT(items, ElementsAre("31115_0_1_0b000001"));
}

TEST_F(OfflineStoreTest, AnUnknownCharacterOrSlotChangesNothingAndLogsALine) {
    ASSERT_TRUE(store->CreateCharacter(Creation("g1", "Ann")));
    const AccountData before = store->record();
    engine::LogCapture log;
    EXPECT_FALSE(store->SetGold("nobody", "5"));
    EXPECT_FALSE(store->DeleteCharacter("nobody"));
    // Places run from 0 to 12, so 13 and -1 test both edges.
    EXPECT_FALSE(store->UploadEquiped("g1", 13, "x"));
    EXPECT_FALSE(store->UploadEquiped("g1", -1, "x"));
    bool answered = false;
    // A read has no return value to report an unknown character; the sign is that the callback
    // doesn't run.
    store->GetGold("nobody", [&](int) { answered = true; });
    EXPECT_FALSE(answered);
    EXPECT_EQ(store->record(), before);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "SetGold for character 'nobody'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "GetGold for character 'nobody'"));
    // Four refused writes and one refused read, one line each.
    EXPECT_EQ(log.lines().size(), 5u);
}

TEST_F(OfflineStoreTest, AStoredNumberThatIsNotDecimalReadsAsZeroWithAnError) {
    ASSERT_TRUE(store->CreateCharacter(Creation("g1", "Ann")));
    // SetGold stores the text as given. The number is parsed only when it is read, so the error
    // belongs to GetGold, and the capture starts after this line.
    store->SetGold("g1", "12x");
    engine::LogCapture log;
    int gold = -1;
    store->GetGold("g1", [&](int g) { gold = g; });
    EXPECT_EQ(gold, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "holds '12x' in chGold"));
}

class UnreadableRecordTest : public OfflineStoreTest {
protected:
    // Puts raw text where the store keeps its record and loads again. Restart replaces prefs too,
    // so what a test reads from prefs afterwards comes from the profile.
    void Store(const std::string& text) {
        prefs->SetString(SH::ApplicationString::PrefsKeyPD, text);
        Restart();
    }
    static constexpr std::string_view kKey = SH::ApplicationString::PrefsKeyPD;
};

// A damaged record is set aside before anything can write over it; the player learns of it
// from the log and the characters in it stay recoverable.
TEST_F(UnreadableRecordTest, IsKeptUnderABackupKeyAndNeverOverwritten) {
    const std::string damaged = "eyJNYWluR1VJRCI6IiIsIkFjY291bnRTbG90cyI6W3t9";
    engine::LogCapture log;
    // The backup is made while loading, before the test writes anything.
    Store(damaged);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "kept under 'PlayerDataVELKOR.unreadable'"));
    EXPECT_EQ(prefs->GetString(std::string(kKey) + ".unreadable"), damaged);
    EXPECT_TRUE(store->record().CharacterSlots.empty());

    // After a failed load the store is empty but usable. Saving it writes the main key, and the
    // backup must survive that.
    ASSERT_TRUE(store->CreateCharacter(Creation("g1", "Ann")));
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(prefs->GetString(std::string(kKey) + ".unreadable"), damaged);

    // A second, different damage gets a backup of its own.
    Store("%%%");
    EXPECT_EQ(prefs->GetString(std::string(kKey) + ".unreadable"), damaged);
    // The first backup name is taken, so the new text goes under the next free one and the earlier
    // damage isn't replaced.
    EXPECT_EQ(prefs->GetString(std::string(kKey) + ".unreadable.2"), "%%%");
}

TEST_F(UnreadableRecordTest, WithoutStoredSettingsTheStoreLivesInMemory) {
    // Null settings are allowed: the record exists only in this object, and Save reports success
    // though there is nowhere to write.
    OfflineStore memory = OfflineStore::Load(nullptr);
    ASSERT_TRUE(memory.CreateCharacter(Creation("g1", "Ann")));
    EXPECT_TRUE(memory.Save());
}

}  // namespace
}  // namespace tharnvale
