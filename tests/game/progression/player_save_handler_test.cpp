// The save facade: which answers come at once and which are posted, offline and through a
// database that answers on its own thread; the value formats it owns.

#include <cmath>
#include <functional>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/progression/save_formats.h"
#include "operator_fixture.h"

namespace tharnvale {
namespace {

using testing::OperatorTest;
using testing::WorkerOnline;
using Handler = PlayerSaveHandler;

constexpr const char* kGuid = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(PositionText, WritesAndReadsEveryCoordinateToTheHundredth) {
    struct Case {
        engine::Vector3 position;
        const char* text;
    };
    // Two digits follow the underscore, and rounding may carry into the integer part: 0.999
    // becomes 1_00. 0.125 is exact in binary, so it is a true tie and goes up to 0_13.
    const Case cases[] = {
        {{-0.41f, 1.29f, -11.62f}, "-0_41?1_29?-11_62"},
        {{0.5f, -0.5f, 0.0f}, "0_50?-0_50?0_00"},
        {{1.0f, -1.0f, 0.999f}, "1_00?-1_00?1_00"},
        // Rounded half away from zero on the exact binary value: 2.675f is 2.67499...
        {{0.004f, 0.125f, -2.675f}, "0_00?0_13?-2_67"},
        {{123.456f, -98.75f, 10.0f}, "123_46?-98_75?10_00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MakePositionText(c.position), c.text);
        const auto back = ReadPositionText(c.text);
        ASSERT_TRUE(back);
        // The first text has already been rounded, so reading and writing it again must not move
        // it; otherwise a stored position would drift with each save.
        const auto again = MakePositionText(*back);
        EXPECT_EQ(again, c.text);
        // Below one the sign comes from the text, not from the integer part.
        EXPECT_EQ(std::signbit(back->x), c.text[0] == '-');
    }
    // The integer part of "-0_41" is zero and cannot carry the sign; taking the sign from that
    // number would give +0.41.
    EXPECT_NEAR(ReadPositionText("-0_41?1_29?-11_62")->x, -0.41f, 1e-6f);
    // A small negative value keeps its sign in the text.
    EXPECT_EQ(MakePositionText({-0.004f, 0, 0}), "-0_00?0_00?0_00");
    EXPECT_NEAR(ReadPositionText("0_50?0_00?0_00")->x, 0.5f, 1e-6f);
}

TEST(PositionText, RefusesWhatIsNotThreeCoordinatesOrNotFinite) {
    // The refused forms are no text, two or four coordinates, a point for the underscore, a
    // letter, one or three digits after the underscore, a number too large for a float, a double
    // sign and a missing integer part.
    for (const char* bad : {"", "1_00?2_00", "1_00?2_00?3_00?4_00", "1.00?2_00?3_00",
                            "a_00?0_00?0_00", "1_5?0_00?0_00", "1_000?0_00?0_00",
                            "1000000000000000000000000000000000000000_00?0_00?0_00",
                            "--1_00?0_00?0_00", "1_00?_00?0_00"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(ReadPositionText(bad, &error));
        // A refusal has to give a reason; the error argument is optional, as other calls here
        // leave it out.
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(MakePositionText({NAN, 0, 0}));
    EXPECT_FALSE(MakePositionText({0, INFINITY, 0}));
    // The largest float still has a text that reads back.
    const auto large = MakePositionText({3.0e38f, -3.0e38f, 0});
    ASSERT_TRUE(large);
    // 3.0e38 has 39 digits before the underscore, so the text cannot be built in a short fixed
    // space or read through an integer type.
    EXPECT_EQ(ReadPositionText(*large)->x, 3.0e38f);
}

TEST(KeyLists, TheEmptyTextIsThePlaceholderAndABadEntryRefusesTheText) {
    EXPECT_EQ(ReadKeyList(""), std::vector<int>{0});
    EXPECT_EQ(ReadKeyList("0_3_7"), (std::vector<int>{0, 3, 7}));
    EXPECT_FALSE(ReadKeyList("0_x"));
    // Two separators in a row make an empty entry, which is refused rather than skipped.
    EXPECT_FALSE(ReadKeyList("0__3"));
    EXPECT_EQ(JoinInts({4, 9}, ','), "4,9");
    // No values give no text, which is not the same as the placeholder: ReadKeyList would turn it
    // into {0}.
    EXPECT_EQ(JoinInts({}, ','), "");
}

class SaveHandlerTest : public OperatorTest {
protected:
    void SetUp() override { StoreCharacter(kGuid); }
};

TEST_F(SaveHandlerTest, OfflineChangesAreStoredAndCompleteAtOnce) {
    int done = 0;
    Handler::SetGold(kGuid, 40);
    Handler::ChangeCWESlot(kGuid, 12);
    Handler::SendPosition(kGuid, 1, {0.5f, -0.5f, 2.0f});
    Handler::UploadEquiped(kGuid, 3, "2003_1_1_0c000001", [&] { ++done; });
    Handler::UploadInventoryItem(kGuid, "0c000002", "31115_0_2_0c000002", [&] { ++done; });
    // The completion may be left out. This item exists only to be removed again, so one entry
    // should remain.
    Handler::UploadInventoryItem(kGuid, "0c000003", "31115_0_2_0c000003");
    Handler::RemoveFromInventorItem(kGuid, "0c000003", [&] { ++done; });
    Handler::SendDead(kGuid, 1, [&] { ++done; });
    Handler::UploadCharacteristics(kGuid, {1, 2, 3, 4, 5, 6, 7, 8}, 9, [&] { ++done; });
    // Five of the changes carry a completion, and each has run before its call returned.
    EXPECT_EQ(done, 5);
    // Nothing was posted either, so the completions did not go through the application's queue.
    EXPECT_EQ(app.Waiting(), 0u);

    // The record was rewritten: a store read back from the profile has every change.
    const OfflineStore reread = OfflineStore::Load(engine::Prefs::Open(profile.path()).get());
    const CharacterSlot& s = reread.record().CharacterSlots.at(0);
    EXPECT_EQ(s.chGold, "40");
    EXPECT_EQ(s.CWSlot, "12");
    EXPECT_EQ(s.scene, 1);
    EXPECT_EQ(s.pos, "0_50?-0_50?2_00");
    EXPECT_EQ(s.Equiped[3].value, "2003_1_1_0c000001");
    EXPECT_EQ(s.dead, 1);
    EXPECT_EQ(s.Fp, "9");
    ASSERT_EQ(s.Inventory.size(), 1u);
    EXPECT_EQ(s.Inventory[0].key, "0c000002");
}

TEST_F(SaveHandlerTest, OfflineReadsAnswerAtOnceOrPostedPerOperation) {
    // One row per read: the call raises the counter when its answer arrives, and atOnce says
    // whether that happens before the call returns.
    struct Row {
        const char* name;
        std::function<void(int&)> call;
        // True for the four reads that answer within the call; callers must be ready for their
        // callback to run before the next statement.
        bool atOnce;
    };
    const std::vector<Row> rows = {
        {"GetHealth", [](int& n) { Handler::GetHealth(kGuid, [&n](int) { ++n; }); }, true},
        {"GetStatusDead", [](int& n) { Handler::GetStatusDead(kGuid, [&n](int) { ++n; }); }, true},
        {"GetPosition",
         [](int& n) { Handler::GetPosition(kGuid, [&n](int, const std::string&) { ++n; }); }, true},
        {"GetCharacterInventory",
         [](int& n) { Handler::GetCharacterInventory(kGuid, [&n](const auto&) { ++n; }); }, true},
        {"GetKNCP", [](int& n) { Handler::GetKNCP(kGuid, [&n](const std::string&) { ++n; }); },
         false},
        {"GetBosses", [](int& n) { Handler::GetBosses(kGuid, [&n](const std::string&) { ++n; }); },
         false},
        {"GetSpells", [](int& n) { Handler::GetSpells(kGuid, [&n](const std::string&) { ++n; }); },
         false},
        {"GetAttunedSpells",
         [](int& n) { Handler::GetAttunedSpells(kGuid, [&n](const std::string&) { ++n; }); },
         false},
        {"GetCharacterName",
         [](int& n) { Handler::GetCharacterName(kGuid, [&n](const std::string&) { ++n; }); },
         false},
        {"GetExpFp", [](int& n) { Handler::GetExpFp(kGuid, [&n](int, int) { ++n; }); }, false},
        {"GetCharacterParams",
         [](int& n) { Handler::GetCharacterParams(kGuid, [&n](int, const auto&) { ++n; }); },
         false},
        {"GetLastCheckPoint", [](int& n) { Handler::GetLastCheckPoint(kGuid, [&n](int) { ++n; }); },
         false},
        {"CheckProgress", [](int& n) { Handler::CheckProgress(kGuid, [&n](int) { ++n; }); }, false},
        {"GetGold", [](int& n) { Handler::GetGold(kGuid, [&n](int) { ++n; }); }, false},
        {"GetCWESlot", [](int& n) { Handler::GetCWESlot(kGuid, [&n](int) { ++n; }); }, false},
        {"GetCharacterData",
         [](int& n) {
             Handler::GetCharacterData(kGuid,
                                       [&n](const std::string&, const auto&, const auto&) { ++n; });
         },
         false},
        {"CheckCountOfCharacters",
         [](int& n) { Handler::CheckCountOfCharacters([&n](int64_t) { ++n; }); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int answered = 0;
        row.call(answered);
        EXPECT_EQ(answered, row.atOnce ? 1 : 0);
        app.Drain();
        // Exactly one answer after the drain: a read that answered at once must not be posted as
        // well, and a posted one must not be lost.
        EXPECT_EQ(answered, 1);
    }
}

TEST_F(SaveHandlerTest, APostedValueIsTheOneThatArrived) {
    std::string seen;
    // The value is taken when the read is made and travels with the posted answer. The later
    // SendKNCP changes the record to "0_3", but the callback still receives "0".
    Handler::GetKNCP(kGuid, [&](const std::string& v) { seen = v; });
    Handler::SendKNCP(kGuid, "0_3");
    app.Drain();
    EXPECT_EQ(seen, "0");
}

TEST_F(SaveHandlerTest, OfflineTheDefenceListenerOnlyLogs) {
    engine::LogCapture log;
    // Offline there is nothing to listen to, so both calls just leave a line in the log, and the
    // empty listener is never needed.
    Handler::SubcribeChangeStat(kGuid, RefreshDefRate{});
    Handler::UnsubcribeChangeStat(kGuid);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "INCORRECT CALLER"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "INCORRECT CALLING - UnsubcribeChangeStat"));
}

TEST_F(SaveHandlerTest, ANonFinitePositionIsNotStored) {
    engine::LogCapture log;
    Handler::SendPosition(kGuid, 2, {NAN, 1, 1});
    EXPECT_EQ(Stored().pos, "-0_41?1_29?-11_62");
    // The scene is stored together with the position: with the position refused, scene 2 must not
    // be stored either, or the character would stand at old coordinates in a new scene.
    EXPECT_EQ(Stored().scene, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, kGuid));
}

TEST_F(SaveHandlerTest, OfflineCreationMakesAGuidAndTheListCarriesIt) {
    int done = 0;
    Handler::CreateCharacter("Bo", CharacterWrapperData{}.SerializeData(),
                             std::vector<std::string>(13, "-1"), {}, {1, 1, 1, 1, 1, 1, 1, 1}, 2,
                             {4}, [&] { ++done; });
    EXPECT_EQ(done, 1);
    int listed = 0;
    // Rebuilds the lobby list from the offline record before the completion runs, so tempCharsInfo
    // can be read as soon as listed is 1.
    Handler::UploadCharList([&] { ++listed; });
    EXPECT_EQ(listed, 1);
    ASSERT_EQ(PlayerEntityOperator::tempCharsInfo.size(), 2u);
    const CharInfo& bo = PlayerEntityOperator::tempCharsInfo[1];
    EXPECT_EQ(bo.Name, "Bo");
    // The usual text form of a guid: 36 characters, with the first dash after eight digits.
    EXPECT_EQ(bo.GUID.size(), 36u);
    EXPECT_EQ(bo.GUID[8], '-');
}

// A change that cannot be stored never passes for one that was: the completion stays
// silent and the game goes to the disconnected state, as after a failed online write.
TEST_F(SaveHandlerTest, OfflineAChangeThatIsNotStoredEndsInTheDisconnectedState) {
    // No stored character has this guid, which is what makes each change below fail.
    constexpr const char* kUnknown = "00000000-0000-4000-8000-000000000000";
    const std::vector<std::pair<const char*, std::function<void(Handler::Done)>>> changes = {
        {"UploadCharacteristics",
         [&](Handler::Done d) { Handler::UploadCharacteristics(kUnknown, {1}, 1, d); }},
        {"SendDead", [&](Handler::Done d) { Handler::SendDead(kUnknown, 1, d); }},
        {"UploadInventoryItem",
         [&](Handler::Done d) {
             Handler::UploadInventoryItem(kUnknown, "0c000002", "1_0_1_0c000002", d);
         }},
        {"UploadEquiped",
         [&](Handler::Done d) { Handler::UploadEquiped(kUnknown, 3, "2003_1_1_0c000001", d); }},
        {"RemoveFromInventorItem",
         [&](Handler::Done d) { Handler::RemoveFromInventorItem(kUnknown, "0c000002", d); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The states and the log are fresh for each row, so the change being tried must cause both
        // by itself.
        app.states.clear();
        engine::LogCapture log;
        int done = 0;
        change([&] { ++done; });
        // Runs whatever was posted, so a completion that merely came late would be caught by the
        // next check.
        app.Drain();
        EXPECT_EQ(done, 0);
        EXPECT_EQ(app.states, std::vector<GameStates>{GameStates::DisconnectState});
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, name));
    }
    // Deleting a character that is not there is no failure: the lobby goes on.
    app.states.clear();
    int deleted = 0;
    Handler::DeleteCharacter(kUnknown, [&] { ++deleted; });
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(app.states.empty());
}

class OnlineHandlerTest : public SaveHandlerTest {
protected:
    void SetUp() override {
        // The character is stored before the switch, so storing it leaves no call in the recording
        // database and gives the tests an offline record to compare with.
        SaveHandlerTest::SetUp();
        Handler::OFFLINE = false;
        IPlayerSaveOnline::SetCurrent(&online);
    }
    // The pointer is cleared while the member it points to still exists, since members are
    // destroyed after TearDown.
    void TearDown() override { IPlayerSaveOnline::SetCurrent(nullptr); }
    WorkerOnline online;
};

TEST_F(OnlineHandlerTest, EveryResultIsPostedAndNeverBeforeTheCallReturns) {
    int answered = 0;
    // One counter serves the seven operations without a result; seven reads follow, making
    // fourteen answers.
    auto count = [&answered] { ++answered; };
    Handler::UploadEquiped(kGuid, 2, "2003_0_1_0c000001", count);
    Handler::UploadInventoryItem(kGuid, "0c000002", "31115_0_1_0c000002", count);
    Handler::RemoveFromInventorItem(kGuid, "0c000002", count);
    Handler::UploadCharacteristics(kGuid, {1}, 2, count);
    Handler::CreateCharacter("Bo", "look", {}, {}, {}, 1, {}, count);
    Handler::DeleteCharacter(kGuid, count);
    Handler::UploadCharList(count);
    Handler::GetKNCP(kGuid, [&](const std::string&) { ++answered; });
    Handler::GetExpFp(kGuid, [&](int, int) { ++answered; });
    Handler::GetHealth(kGuid, [&](int) { ++answered; });
    Handler::GetStatusDead(kGuid, [&](int) { ++answered; });
    Handler::GetPosition(kGuid, [&](int, const std::string&) { ++answered; });
    Handler::GetCharacterInventory(kGuid, [&](const auto&) { ++answered; });
    Handler::CheckCountOfCharacters([&](int64_t) { ++answered; });
    EXPECT_EQ(answered, 0);
    // Waits for the worker to answer the calls; the callbacks themselves need the drain below.
    online.Flush();
    // Answered on the worker, which only posts.
    EXPECT_EQ(answered, 0);
    // One waiting action for each of the fourteen operations, so nothing was answered twice or
    // dropped.
    EXPECT_EQ(app.Waiting(), 14u);
    app.Drain();
    EXPECT_EQ(answered, 14);
    // Checks the fake itself: if it had answered on the main thread, the checks above would prove
    // nothing about crossing threads.
    EXPECT_FALSE(online.AnsweredOnMainThread());
    // The list load rebuilt the lobby list on the main thread.
    ASSERT_EQ(PlayerEntityOperator::tempCharsInfo.size(), 1u);
    EXPECT_EQ(PlayerEntityOperator::tempCharsInfo[0].Name, "Bo");
}

TEST_F(OnlineHandlerTest, SendDeadHandsItsCompletionOnUnchanged) {
    // Atomic because the completion runs on the worker's thread. A caller of SendDead has to post
    // to the main thread itself if it touches game state.
    std::atomic<int> done{0};
    Handler::SendDead(kGuid, 0, [&] { ++done; });
    online.Flush();
    EXPECT_EQ(done.load(), 1);
    // Nothing was posted, unlike the operations in the test above.
    EXPECT_EQ(app.Waiting(), 0u);
    EXPECT_NE(online.deadCompletionThread, std::this_thread::get_id());
}

TEST_F(OnlineHandlerTest, ChangesGoToTheDatabaseUnderTheirNames) {
    Handler::SendBosses(kGuid, "0_2");
    Handler::SendKNCP(kGuid, "0_3");
    Handler::SendPosition(kGuid, 2, {-0.41f, 1.29f, -11.62f});
    // "-1" is the text of an empty slot, so unequipping is sent as an ordinary store.
    Handler::UploadEquiped(kGuid, 4, "-1");
    Handler::UploadInventoryItem(kGuid, "0c000009", "31115_0_1_0c000009");
    Handler::SetGold(kGuid, 12);
    online.Flush();
    // The calls arrive in the order they were made, and the position is already in its text form
    // when the database receives it. The inventory entry shows that a missing completion is passed
    // on as missing, not replaced with an empty one.
    const std::vector<std::string> expected = {"SetBosses 0_2",
                                               "SetKNCP 0_3",
                                               "SendPosition 2 -0_41?1_29?-11_62",
                                               "UploadEquiped 4 -1",
                                               "UploadInventoryItem 0c000009 without completion",
                                               "SetGold 12"};
    EXPECT_EQ(online.calls, expected);
    // Nothing reached the offline record.
    EXPECT_EQ(Stored().chGold, "0");
    // Changes made without a completion have nothing to post.
    EXPECT_EQ(app.Drain(), 0);
}

TEST_F(OnlineHandlerTest, TheBossListIsNoErrorInTheLog) {
    engine::LogCapture log;
    // A repeated key is a normal list, as the operator's SendBosses appends a boss again each
    // time.
    Handler::SendBosses(kGuid, "0_2_2");
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "0_2_2"));
}

TEST_F(OnlineHandlerTest, TheHealthTextIsParsedAndABadOneIsFullHealth) {
    // No stored health gives -1, so an answer that never came would show.
    int got = -1;
    {
        // A good health text is no error in the log.
        engine::LogCapture good;
        Handler::GetHealth(kGuid, [&](int v) { got = v; });
        online.Flush();
        app.Drain();
        EXPECT_FALSE(good.Contains(engine::LogLevel::Error, "87"));
    }
    EXPECT_EQ(got, 87);
    // A second capture, begun after the first has ended, so the error can only come from the bad
    // text.
    engine::LogCapture log;
    online.health = "lots";
    Handler::GetHealth(kGuid, [&](int v) { got = v; });
    online.Flush();
    app.Drain();
    // Full health is the fallback: the caller still gets one answer and is not left waiting, and
    // the error keeps the text that was refused.
    EXPECT_EQ(got, 100);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "stored hpp 'lots'"));
}

TEST_F(SaveHandlerTest, OnlineWithoutADatabaseNothingAnswers) {
    Handler::OFFLINE = false;
    engine::LogCapture log;
    int answered = 0;
    // Online mode with no client set: the read never calls back, so code waiting for its answer
    // would not continue.
    Handler::GetGold(kGuid, [&](int) { ++answered; });
    Handler::SetGold(kGuid, 5);
    app.Drain();
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No database client"));
    // The change is dropped and not written to the offline record instead, which would let the two
    // stores differ.
    EXPECT_EQ(Stored().chGold, "0");
}

}  // namespace
}  // namespace tharnvale
