// Experience, death, spells, check points and the travel list, the lobby's character list
// and creation.

#include "engine/core/log.h"
#include "operator_fixture.h"

namespace tharnvale::testing {
namespace {

constexpr const char* kGuid = "33333333-2222-4333-8444-555555555555";

// Each test begins with a freshly stored offline character and may switch to the recording
// database with GoOnline. The database is a member, so it is still alive when TearDown takes the
// global pointer to it away.
class ProgressionTest : public OperatorTest {
protected:
    void SetUp() override { StoreCharacter(kGuid); }
    // Writes the calculator directly and stores nothing, so a test can set a level without adding
    // to the recorded calls.
    void SetLevel(int level) { Calc().Characteristics.Level = level; }
    int Level() { return Calc().Characteristics.Level; }
    // The database fake records the order of the stores.
    void GoOnline() {
        PlayerSaveHandler::OFFLINE = false;
        IPlayerSaveOnline::SetCurrent(&online);
    }
    void TearDown() override { IPlayerSaveOnline::SetCurrent(nullptr); }
    WorkerOnline online;
};

TEST_F(ProgressionTest, ExperienceLevelsUpOnlyPastTheNeed) {
    // The need has to be exceeded, not just met: at level 1, 100 stays at level 1 and 101 gives
    // level 2 with 1 left. 302 pays 100 and then 200, reaching level 3 with 2 left, while 300
    // stops at level 2 with 200. Each level brings three points. On reaching 79 the rest is
    // dropped, so 7801 at level 78 leaves 0, and at 79 nothing is added at all.
    struct Case {
        int level;
        std::uint32_t exp, gain;
        int levelAfter;
        std::uint32_t expAfter;
        int freePointsAfter;
    };
    // Level L needs 100 * L.
    const Case cases[] = {{1, 0, 100, 1, 100, 0},      {1, 0, 101, 2, 1, 3},
                          {1, 50, 51, 2, 1, 3},        {1, 0, 300, 2, 200, 3},
                          {1, 0, 302, 3, 2, 6},        {78, 0, 7801, 79, 0, 3},
                          {78, 7000, 99999, 79, 0, 3}, {79, 5, 100000, 79, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " + " + std::to_string(c.gain));
        // Level, experience and points are set anew for each row, so no row depends on the one
        // before.
        SetLevel(c.level);
        Live().CurrentExp = c.exp;
        Live().FreePoints = 0;
        Op::AddExp(c.gain, true);
        EXPECT_EQ(Level(), c.levelAfter);
        EXPECT_EQ(Live().CurrentExp, c.expAfter);
        EXPECT_EQ(Live().FreePoints, c.freePointsAfter);
    }
}

TEST_F(ProgressionTest, ACrossingOfTwoLevelsStoresEachLevelAndTheExperienceOnce) {
    GoOnline();
    std::vector<std::string> events;
    Op::LevelChanged.Subscribe([&events] {
        events.push_back("level " +
                         std::to_string(PlayerEntity::CharacterCalcr.Characteristics.Level));
    });
    Op::ExpChanged.Subscribe([&events] { events.push_back("exp"); });
    // 350 pays 100 for level 2 and 200 for level 3, leaving 50.
    Op::AddExp(350, true);
    // The order matters here: both levels are stored first, then the final experience once, then
    // the points as they stood after each level.
    const std::vector<std::string> stores = {"SetLvl 2", "SetLvl 3", "SetExp 50", "SetFp 3",
                                             "SetFp 6"};
    EXPECT_EQ(online.calls, stores);
    // The listener reads the level when it is called. Both notices say 3, so they are raised after
    // the crossing is finished and not between the two levels.
    EXPECT_EQ(events, (std::vector<std::string>{"exp", "level 3", "level 3"}));
    // 50 of the 300 that level 3 needs is 16.67 percent.
    EXPECT_EQ(Op::getCExp, "16.67");
    EXPECT_NEAR(Op::percentExp, 50.0f / 300.0f, 1e-6f);
    // With false the gain stays in memory: the text moves to 55 / 300, or 18.33, and no further
    // call is recorded.
    Op::AddExp(5, false);
    EXPECT_EQ(online.calls.size(), stores.size());
    EXPECT_EQ(Op::getCExp, "18.33");
    Live().CurrentExp = 3;
    // A gain of zero still renews the text. 3 / 300 is one percent, and the integer part is padded
    // to two digits.
    Op::AddExp(0, false);
    EXPECT_EQ(Op::getCExp, "01.00");
}

TEST_F(ProgressionTest, AtTheCapNothingIsReadOrStoredAndAShortTableIsNotReadPast) {
    GoOnline();
    // Seventy-eight entries cover levels 1 to 78, so level 79 has none. The vector is declared
    // here because the table is set as a view of it.
    const std::vector<std::uint32_t> shortTable(78, 10);
    CharacterStaticInfo::LvlExp = shortTable;
    SetLevel(79);
    // 1000 is far above the 10 an entry asks for, so only the cap can keep the calls empty.
    Op::AddExp(1000, true);
    EXPECT_TRUE(online.calls.empty());
    engine::LogCapture log;
    // Five entries serve levels 1 to 5, which makes level 6 the first whose need would be read
    // past the end.
    CharacterStaticInfo::LvlExp = std::span<const std::uint32_t>(shortTable.data(), 5);
    SetLevel(6);
    Op::AddExp(1000, true);
    EXPECT_EQ(Level(), 6);
    EXPECT_TRUE(online.calls.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no experience table entry for level 6"));
}

TEST_F(ProgressionTest, TheDeathPenaltyTakesAThirdOfExperienceFromFourAndOfGold) {
    struct Case {
        std::uint32_t exp;
        int gold;
        std::uint32_t expAfter;
        int goldAfter;
    };
    // The third is an integer division rounded down: 10 loses 3, and 1 or 2 gold lose nothing.
    // Experience of 3 would lose 1 by that rule but is left whole, since the penalty on it starts
    // at four; 4 becomes 3.
    const Case cases[] = {
        {3, 0, 3, 0}, {4, 1, 3, 1}, {10, 10, 7, 7}, {0, 2, 0, 2}, {99, 300, 66, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exp);
        Live().CurrentExp = c.exp;
        Live().SetGold(c.gold);
        // Puts a wrong amount in the record first, so the check below proves that the penalty
        // stores the gold even when the amount has not changed.
        PlayerSaveHandler::SetGold(kGuid, -1);
        Op::DeathPenalty();
        EXPECT_EQ(Live().CurrentExp, c.expAfter);
        EXPECT_EQ(Live().GetGold(), c.goldAfter);
        EXPECT_EQ(Stored().chGold, std::to_string(c.goldAfter));
    }
}

TEST_F(ProgressionTest, CheckPointsBossesAndSpellsAreStoredWhole) {
    Op::SetKnowCp("0_3");
    Op::CheckSendKcps(5);
    EXPECT_EQ(Stored().kncp, "0_3_5");
    // A check point already known is not added again.
    Op::CheckSendKcps(3);
    EXPECT_EQ(Stored().kncp, "0_3_5");
    Op::SetKnowBosses("0");
    Op::SendBosses(2);
    EXPECT_EQ(Stored().bosses, "0_2");
    // Bosses differ from check points: a repeated key is appended again.
    Op::SendBosses(2);
    EXPECT_EQ(Stored().bosses, "0_2_2");
    Op::AddSpell(4);
    EXPECT_EQ(Stored().gsps, "4");
    Op::AddSpell(9);
    EXPECT_EQ(Stored().gsps, "4,9");
    int attuned = 0;
    Op::SpellsAttuned.Subscribe([&attuned] { ++attuned; });
    // Attuned spells are stored as six places, with -1 for an empty one; the text carries all six
    // even when one changes.
    Op::AttuneSpell(2, 7);
    EXPECT_EQ(Stored().atnsps, "-1,-1,7,-1,-1,-1");
    Op::AttuneSpell(2, -1);
    EXPECT_EQ(Stored().atnsps, "-1,-1,-1,-1,-1,-1");
    // Places run from 0 to 5, so 6 is refused and raises no event. The count stays at the two
    // earlier changes.
    Op::AttuneSpell(6, 7);
    EXPECT_EQ(attuned, 2);
    Op::ExecuteSpell(15);
    EXPECT_TRUE(link.Called("ExecuteSpell 15"));
    Op::SetLstChkPoint(10);
    Op::SetProgress(4);
    EXPECT_EQ(Stored().LC, "10");
    EXPECT_EQ(Stored().pg, "4");
}

TEST_F(ProgressionTest, AnEmptyOrUnreadableListIsThePlaceholder) {
    engine::LogCapture log;
    Op::SetKnowCp("");
    EXPECT_EQ(Op::weKnowCP, std::vector<int>{0});
    // One bad entry refuses the whole text; the readable 0 before it is not what gives the result.
    Op::SetKnowBosses("0_two");
    EXPECT_EQ(Op::weKnowBossProgress, std::vector<int>{0});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             std::string("Character ") + kGuid + ": stored bs '0_two'"));
    // Built on the placeholder list that the empty text left, with the given key appended.
    EXPECT_EQ(Op::MakeSerializedKNCP(3), "0_3");
}

TEST_F(ProgressionTest, TheTravelListHasOnePlacePerKnownKeyAndNeverMore) {
    // One place is kept for each known key besides the placeholder 0, and points that are found
    // come before empty places. So {0, 10, 3} gives key 3 before key 10, {0, -1, 1} puts its empty
    // place last, and a key listed twice takes two places.
    struct Case {
        std::vector<int> known;
        std::vector<std::string> names;  // "" an empty place
    };
    const Case cases[] = {
        {{0}, {}},
        {{}, {}},
        {{0, 10, 3}, {"Ashen road", "Refuge"}},
        {{0, 3, 99}, {"Ashen road", ""}},
        {{0, 3, 3}, {"Ashen road", "Ashen road"}},
        {{0, -1, 1}, {"Burnt grove", ""}},
    };
    for (const Case& c : cases) {
        Op::weKnowCP = c.known;
        const auto places = Op::CollectTPData();
        std::vector<std::string> names;
        // An empty place holds nothing, so it is tested before its name is read.
        for (const auto& p : places) names.push_back(p ? p->Name : "");
        EXPECT_EQ(names, c.names);
    }
    // A point keyed 0 in other content is not the placeholder's place.
    GameData data = testing::FixtureData();
    // The location data is shared, so it is copied before a key is changed and the copy is put
    // into the GameData made current.
    auto places = std::make_shared<SceneLocationData>(*data.SceneLocationData);
    places->TeleportPointData[0].key = 0;
    data.SceneLocationData = places;
    GameData::SetCurrent(data);
    Op::weKnowCP = {0, 1};
    const auto result = Op::CollectTPData();
    // One known key gives one place. If the placeholder matched the point now keyed 0, that point
    // would take a place of its own.
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]->Name, "Burnt grove");
}

TEST_F(ProgressionTest, HealthDeathAndPositionReadsArePostedToTheCaller) {
    Op::SendHealth(64);
    // SendPosition takes no scene; the one stored with the position comes from activeScene.
    Op::activeScene = 2;
    Op::SendPosition({1.5f, 0, -2.25f});
    int deadStored = 0;
    Op::SendDead(0, [&deadStored] { ++deadStored; });
    // Offline the save facade completes this within the call, so the wait for a drain is added by
    // the operator.
    EXPECT_EQ(deadStored, 0);
    // The starting values differ from the expected answers, so an answer that never came would
    // show.
    float health = -1;
    int status = 5, scene = -1;
    std::string position;
    Op::GetHealth([&](float v) { health = v; });
    Op::GetStatusDead([&](int v) { status = v; });
    Op::GetPosition([&](int s, const std::string& p) {
        scene = s;
        position = p;
    });
    EXPECT_EQ(health, -1);
    app.Drain();
    EXPECT_EQ(deadStored, 1);
    EXPECT_EQ(health, 64);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scene, 2);
    EXPECT_EQ(position, "1_50?0_00?-2_25");
    EXPECT_EQ(Op::CurrentHealthPercent, 64);
}

TEST_F(ProgressionTest, TheCharacterListStopsAtTheShortestSequence) {
    const std::string look = CharacterWrapperData{}.SerializeData();
    const std::vector<std::string> slots = {"0", "1", "2", "3",  "4",  "5", "6",
                                            "7", "8", "9", "10", "11", "12"};
    std::vector<std::string> equipment(13, "-1");
    equipment[10] = "1002_0_1_0f000001";
    equipment[2] = "2003_1_1_0f000002";
    // Three looks, three guids and three sets of equipment but two names: reading by the longest
    // sequence would run past the names.
    Op::SetCharacters({look, look, look}, {"Ann", "Bo"}, {"g-ann", "g-bo", "g-cy"},
                      {equipment, equipment, equipment}, {slots, slots, slots});
    ASSERT_EQ(Op::tempCharsInfo.size(), 2u);
    EXPECT_EQ(Op::GetNameOfCharacters(), (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(Op::GetNameOfCharacter(1), "Bo");
    EXPECT_EQ(Op::GetNameOfCharacter(2), "");
    EXPECT_EQ(Op::GetNameOfCharacter(-2), "");
    EXPECT_EQ(Op::GetNameOfCharacter(-1), "Ann");  // the current record's
    // An index out of range and an unknown guid are both ignored: the current character stays and
    // the link receives no call.
    Op::SelectCharacterByIndex(5);
    Op::SelectCharacterByGuid("nobody");
    EXPECT_EQ(Op::MainCharacterGUID(), kGuid);
    EXPECT_TRUE(link.calls.empty());

    // Selecting has to bring the hand back to slot 10, so it starts from the other weapon slot.
    Live().CWSlot = 11;
    Op::SelectCharacterByGuid("g-bo");
    EXPECT_EQ(Op::MainCharacterGUID(), "g-bo");
    EXPECT_EQ(Live().CWSlot, 10);
    // The order is checked as well: the former body is removed before the new one is created, and
    // clothes and weapon follow once it stands. The two numbers are the first two fields of the
    // stored text, so "2003_1_1_0f000002" gives 2003 and 1.
    const std::vector<std::string> calls = {std::string("Remove ") + kGuid,
                                            "Create g-bo",
                                            "SetPreview g-bo",
                                            "SetDistance 2.500000",
                                            "SetWear g-bo 2003 1",
                                            "SetWeapon 1002 0",
                                            "ShowHelmet"};
    EXPECT_EQ(link.calls, calls);
    Op::Clear();
    EXPECT_TRUE(Op::tempCharsInfo.empty());
}

TEST_F(ProgressionTest, CreationDressesTheClassStoresItAndGoesToTheLobby) {
    Op::ResetCharInfo();
    Op::ApplyClassIndex(0);
    EXPECT_TRUE(Live().Equiped[10]);
    EXPECT_TRUE(Live().Equiped[0]);
    ASSERT_EQ(Live().Inventory.size(), 2u);
    EXPECT_EQ(Live().Inventory[0].Count, 7);
    EXPECT_EQ(Live().Inventory[1].Count, 3);
    Op::CreateCharacter("Cy");
    EXPECT_EQ(app.states, std::vector<GameStates>{GameStates::LobbyState});
    const auto& slots = PlayerEntity::LocalData().record().CharacterSlots;
    // The first slot is the character that SetUp stored; the new one is appended.
    ASSERT_EQ(slots.size(), 2u);
    const CharacterSlot& cy = slots[1];
    EXPECT_EQ(cy.CharacterName, "Cy");
    EXPECT_EQ(cy.CharacterWrapperData, "look");
    // Only the id at the front is compared, because the end of the text is a UID made during the
    // test.
    EXPECT_EQ(cy.Equiped[10].value.substr(0, 5), "1001_");
    EXPECT_EQ(cy.Equiped[5].value.substr(0, 5), "2006_");
    EXPECT_EQ(cy.Equiped[0].value.substr(0, 5), "2001_");
    EXPECT_EQ(cy.Equiped[8].value, "-1");  // jewellery is not placed at creation
    EXPECT_EQ(cy.gsps, "2,4,9");
    EXPECT_EQ(cy.Inventory.size(), 2u);
    EXPECT_TRUE(link.Called("ShowHelmet"));
    engine::LogCapture log;
    Op::ApplyClassIndex(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No character class 3"));
}

}  // namespace
}  // namespace tharnvale::testing
