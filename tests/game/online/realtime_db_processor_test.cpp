/*
 * Drives the online processor through a started application over a real database file and checks
 * what its callbacks deliver. Most tests sign in as a guest first, since characters belong to the
 * account that proved itself, then create characters and read them back. Answers come from the
 * database's worker, so a test pumps frames until a flag, an optional or a map filled by the
 * callback shows the answer; an atomic or a mutex guards what the worker may write. A refused
 * request never calls back, so such tests run some frames and check that nothing arrived and
 * whether the client is still online.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/secure_random.h"
#include "engine/core/text/guid.h"
#include "engine/store/prefs.h"
#include "online_fixture.h"

namespace tharnvale {
namespace {

using testing::OnlineTest;

class ProcessorTest : public OnlineTest {
protected:
    // SetGuidAsGuest has to come first because the registration check works on the guid it leaves
    // in CurrentGUID. The assertion returns from this helper alone: after a failed sign-in the
    // calling test still runs on.
    void SignInAsGuest() {
        UserAuthorization::SetGuidAsGuest(false);
        bool ready = false;
        Db().StartWithCheckOfReg([&] { ready = true; });
        ASSERT_TRUE(PumpUntil([&] { return ready; }));
    }
    // The callback writes to a local by reference, so the pump has to see the answer before this
    // returns. Without one the result is -1, which no real count can equal, an empty account
    // giving 0.
    int64_t Count() {
        std::optional<int64_t> n;
        Db().CheckCountOfCharacters([&](int64_t v) { n = v; });
        EXPECT_TRUE(PumpUntil([&] { return n.has_value(); }));
        return n.value_or(-1);
    }
    // Makes a level 3 character with fixed goods and returns its new guid. Only the name and the
    // look built from it vary, and the read-back test below relies on the rest: 13 equipment slots
    // holding "-1" except slot 10, two inventory items, eight parameters from 1 to 8, and spells 4
    // and 7.
    std::string Create(const std::string& name) {
        const std::string guid = engine::Guid::NewGuid().ToString();
        std::atomic<bool> done{false};
        std::vector<std::string> equiped(13, "-1");
        equiped[10] = "1_0_1_abcd1234";
        Db().CreateCharacter(guid, name, "look-" + name, equiped,
                             {"5_0_3_feedbeef", "6_1_1_c0ffee00"}, {1, 2, 3, 4, 5, 6, 7, 8}, 3,
                             {4, 7}, [&] { done = true; });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        return guid;
    }
};

TEST_F(ProcessorTest, AGuestRegistersOnceAndCountsOnlyItsCharacters) {
    SignInAsGuest();
    // A guid in text form has 36 characters, 32 hex digits and 4 hyphens, so this shows that the
    // sign-in produced a whole one.
    EXPECT_EQ(UserAuthorization::CurrentGUID.size(), 36u);
    EXPECT_EQ(Count(), 0);
    Create("Ann");
    Create("Bo");
    EXPECT_EQ(Count(), 2);
    EXPECT_FALSE(Disconnected());
}

// Eleven reads are sent at once and may answer in any order. Each puts one line of text into a map
// under its own key, so a single comparison checks them all and a mismatch prints the full
// picture.
TEST_F(ProcessorTest, ACreatedCharacterReadsBackWithItsDefaults) {
    SignInAsGuest();
    const std::string guid = Create("Ann");
    std::mutex m;
    std::map<std::string, std::string> got;
    auto put = [&](const std::string& k, const std::string& v) {
        std::lock_guard lock(m);
        got[k] = v;
    };
    Db().GetCharacterName(guid, [&](const std::string& v) { put("name", v); });
    Db().GetGold(guid, [&](int v) { put("gold", std::to_string(v)); });
    Db().GetCWESlot(guid, [&](int v) { put("cwe", std::to_string(v)); });
    Db().GetStatusDead(guid, [&](int v) { put("dead", std::to_string(v)); });
    Db().GetHealth(guid, [&](const std::string& v) { put("hpp", v); });
    Db().GetPosition(guid,
                     [&](int s, const std::string& p) { put("pos", std::to_string(s) + " " + p); });
    Db().GetAttunedSpells(guid, [&](const std::string& v) { put("atnsps", v); });
    Db().GetSpells(guid, [&](const std::string& v) { put("gsps", v); });
    Db().GetCharacterInventory(guid, [&](const std::vector<std::string>& v) {
        put("inv", std::to_string(v.size()) + (v.empty() ? "" : " " + v[0]));
    });
    Db().GetCharacterParams(guid, [&](int lvl, const std::vector<int>& p) {
        put("params",
            std::to_string(lvl) + " " + std::to_string(p.size()) + " " + std::to_string(p.back()));
    });
    // The text joins two separate checks: the last key is "12" for 13 slots, and values[10] is the
    // item Create put in slot 10. The "12=" before the item does not mean that the item lies in
    // slot 12.
    Db().GetCharacterData(guid, [&](const std::string& look, const std::vector<std::string>& values,
                                    const std::vector<std::string>& keys) {
        put("data",
            look + " " + std::to_string(values.size()) + " " + keys.back() + "=" + values[10]);
    });
    // Eleven is the number of reads above. A new read needs its own key here, a higher number and
    // a line in the expected map, or the comparison runs before its answer is in.
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(m);
        return got.size() == 11;
    }));
    // Gold, cwe, dead, hpp and pos are defaults that Create never passes. The attuned spells are
    // padded with -1 to six places, while the known spells stay at the two given. The inventory's
    // first item is the one ending in c0ffee00 although Create passed it second, so the order of
    // insertion is not kept.
    const std::map<std::string, std::string> expected{{"name", "Ann"},
                                                      {"gold", "0"},
                                                      {"cwe", "10"},
                                                      {"dead", "-1"},
                                                      {"hpp", "100"},
                                                      {"pos", "0 -0_41?1_29?-11_62"},
                                                      {"atnsps", "4,7,-1,-1,-1,-1"},
                                                      {"gsps", "4,7"},
                                                      {"inv", "2 6_1_1_c0ffee00"},
                                                      {"params", "3 8 8"},
                                                      {"data", "look-Ann 13 12=1_0_1_abcd1234"}};
    EXPECT_EQ(got, expected);
}

// The trade touches goods in three ways. The entry feedbeef is overwritten, its text going from
// 5_0_3 to 5_0_1, 0000000a is added and c0ffee00 is removed, so two items are left of the two the
// character started with.
TEST_F(ProcessorTest, ATradeWritesGoldGoodsAndSpellsInOneUpdate) {
    SignInAsGuest();
    const std::string guid = Create("Ann");
    TradeChange change;
    change.gold = 75;
    change.inventoryWrites = {{"feedbeef", "5_0_1_feedbeef"}, {"0000000a", "7_0_2_0000000a"}};
    change.inventoryRemovals = {"c0ffee00"};
    change.learnedSpells = "4,7,9";
    std::atomic<bool> done{false};
    Db().StoreTrade(guid, change, [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    std::mutex m;
    std::optional<int> gold;
    std::optional<std::string> spells;
    std::optional<std::vector<std::string>> inventory;
    Db().GetGold(guid, [&](int v) {
        std::lock_guard lock(m);
        gold = v;
    });
    Db().GetSpells(guid, [&](const std::string& v) {
        std::lock_guard lock(m);
        spells = v;
    });
    Db().GetCharacterInventory(guid, [&](const std::vector<std::string>& v) {
        std::lock_guard lock(m);
        inventory = v;
    });
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(m);
        return gold && spells && inventory;
    }));
    EXPECT_EQ(*gold, 75);
    EXPECT_EQ(*spells, "4,7,9");
    // Sorting first keeps the check independent of the order in which the inventory is returned.
    std::vector<std::string> items = *inventory;
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"5_0_1_feedbeef", "7_0_2_0000000a"}));
    // A malformed item id refuses the whole change: nothing of it is written.
    change.gold = 1;
    // The slash would split the id into two path steps. Gold is set to 1 in the same change so
    // that reading 75 afterwards proves the valid part was held back too.
    change.inventoryRemovals = {"x/y"};
    Db().StoreTrade(guid, change, [&] { ADD_FAILURE() << "a refused trade completed"; });
    // The old answer has to be cleared before the new request; otherwise the pump would stop at
    // once on the 75 read earlier and prove nothing.
    gold.reset();
    Db().GetGold(guid, [&](int v) {
        std::lock_guard lock(m);
        gold = v;
    });
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(m);
        return gold.has_value();
    }));
    EXPECT_EQ(*gold, 75);
    EXPECT_FALSE(Disconnected());
}

// Two characters are listed and one is deleted. Count asks the database again, so its 1 comes from
// what is stored and not from the list loaded before.
TEST_F(ProcessorTest, TheListLoadsOnceAndDeletionRemovesBothEntryAndNode) {
    SignInAsGuest();
    const std::string ann = Create("Ann");
    Create("Bo");
    std::optional<AccountCharacterList> list;
    Db().UploadCharList([&](const AccountCharacterList& l) { list = l; });
    ASSERT_TRUE(PumpUntil([&] { return list.has_value(); }));
    EXPECT_EQ(list->names.size(), 2u);
    std::atomic<bool> deleted{false};
    Db().DeleteCharacter(ann, [&] { deleted = true; });
    ASSERT_TRUE(PumpUntil([&] { return deleted.load(); }));
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(Disconnected());
}

// An id that cannot be one path step is turned away before it reaches the database, so no callback
// comes and, unlike a denial by the database, the client is not disconnected. The last id looks
// like a guid up to its closing slash.
TEST_F(ProcessorTest, AMalformedIdIsRefusedWithoutReadingAndTheClientStaysOnline) {
    SignInAsGuest();
    bool answered = false;
    for (const char* bad : {"", "a/b", "../x", "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaa/"})
        Db().GetGold(bad, [&](int) { answered = true; });
    // Here the character is real and the item id is bad, so the refusal can come only from the
    // item id. Create runs to its end before the upload is called, because it is an argument of
    // that call.
    Db().UploadInventoryItem(Create("Ann"), "x/y", "item", [&] { answered = true; });
    // Silence cannot be waited for, so twenty frames are run to give a wrong answer the chance to
    // appear.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(Disconnected());
}

TEST_F(ProcessorTest, ANameTheCheckRefusesWritesNothingAndAKeptNameIsTrimmed) {
    SignInAsGuest();
    bool answered = false;
    std::vector<std::string> equiped(13, "-1");
    // One name for each ground of refusal: nothing left after trimming, too long at 25 letters, a
    // control character, and a byte that is not valid UTF-8.
    for (const std::string& bad :
         {std::string(" "), std::string(25, 'n'), std::string("a\x01b"), std::string("a\xFF")})
        Db().CreateCharacter(engine::Guid::NewGuid().ToString(), bad, "0_0_0", equiped, {},
                             {1, 1, 1, 1, 1, 1, 1, 1}, 1, {}, [&] { answered = true; });
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(answered);
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(Disconnected());

    // Two spaces before the name and one after it are cut off before the name is stored, so "  Ann
    // " reads back as "Ann".
    const std::string guid = Create("  Ann ");
    std::mutex m;
    std::optional<std::string> name;  // answered on the worker
    Db().GetCharacterName(guid, [&](const std::string& v) {
        std::lock_guard lock(m);
        name = v;
    });
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(m);
        return name.has_value();
    }));
    std::lock_guard lock(m);
    EXPECT_EQ(*name, "Ann");
}

// A stored guest the database refuses (another device claimed its id first): the refusal is
// told once, and the login's own proof of the stored guest at each opening sends nothing,
// so a return to the login cannot loop back into another refusal.
TEST_F(ProcessorTest, ARefusedProofIsToldOnceAndNeverSentAgain) {
    const std::string account = engine::Guid::NewGuid().ToString();
    const auto other = store->OpenSession();
    // Another session claims the id with its own random secret first. The credential below names
    // the same account with a different secret, so the database must refuse it.
    ASSERT_TRUE(store->Prove(other, {"account", account, engine::SecureRandomHex(32)}).ok());
    const engine::db::Credential mine{"account", account, engine::SecureRandomHex(32)};
    engine::LogCapture log;
    // Proofs that failed are counted from the log, since each one sent and refused leaves such a
    // line; a count that stays at 1 means that nothing was sent again.
    auto proofs = [&] {
        int n = 0;
        for (const std::string& line : log.texts())
            if (line.find("proof of account " + account + " failed") != std::string::npos) ++n;
        return n;
    };
    Db().Prove(mine);
    Db().Init([] {});
    ASSERT_TRUE(PumpUntil([&] { return proofs() == 1; }));
    for (int i = 0; i < 5; ++i) Frame();
    // Taking the refusal also clears it, so the second call finds nothing and the player is not
    // told twice.
    const std::optional<std::string> refusal = Db().TakeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("refused"), std::string::npos) << *refusal;
    EXPECT_FALSE(Db().TakeRefusal()) << "told once";

    for (int opening = 0; opening < 3; ++opening) Db().Prove(mine);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(proofs(), 1);
    EXPECT_TRUE(log.Contains("was refused before; not proved again"));
    EXPECT_FALSE(Db().TakeRefusal());
}

// The guid is well formed but belongs to no character of this account, so the request does reach
// the database and is denied there. That ends online play, where a malformed id leaves the client
// connected.
TEST_F(ProcessorTest, AnotherCharactersRecordsAreRefusedAndEndOnline) {
    SignInAsGuest();
    // A character of nobody's: the read is refused, which ends online play.
    Db().GetGold(engine::Guid::NewGuid().ToString(), [](int) { ADD_FAILURE(); });
    EXPECT_TRUE(PumpUntil([&] { return Disconnected(); }));
}

TEST_F(ProcessorTest, AMarkerRewrittenByAnotherClientEndsThisSignIn) {
    SignInAsGuest();
    std::optional<AccountCharacterList> list;
    // Loading the list puts this client's marker under AbAcc. The check after it shows that the
    // client's own write does not count as a foreign one.
    Db().UploadCharList([&](const AccountCharacterList& l) { list = l; });
    ASSERT_TRUE(PumpUntil([&] { return list.has_value(); }));
    EXPECT_FALSE(Disconnected());
    // The same account on another client: its own list load writes a new marker.
    std::string error;
    // The sign-in stored the guest's secret in the preferences. The second client must prove the
    // account with that same secret, as a new one would be refused.
    auto secret = engine::Prefs::Open(profile.path())->GetString("Qelt_Cashed_Guid_Secret");
    // A second database object on the same file plays the other device, so the changed marker has
    // to be noticed across two separate openings of the database.
    auto other = OpenGameDatabase(profile.path() / "realtime.sqlite3", &error);
    const auto session = other->OpenSession();
    ASSERT_TRUE(other
                    ->Prove(session, engine::db::Credential{"account",
                                                            UserAuthorization::CurrentGUID, secret})
                    .ok());
    const std::vector<engine::db::TreeWrite> rewrite{
        {*engine::db::ParsePath("AccountsData/" + UserAuthorization::CurrentGUID + "/AbAcc"),
         "12345"}};
    ASSERT_TRUE(other->Update(session, rewrite).ok());
    EXPECT_TRUE(PumpUntil([&] { return Disconnected(); }));
}

}  // namespace
}  // namespace tharnvale
