/*
 * Checks that the progress interface from WorldEntryLinks works on the same static state as
 * PlayerEntityOperator, so a value set on one side is read on the other. Requests for stored data
 * go through that interface too, but their callbacks run in a later frame. The fixture starts the
 * app offline and clears the shared statics afterwards, because they outlive each test.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app_test_support.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {
namespace {

using Op = PlayerEntityOperator;

class ProgressLinkTest : public testing::AppTest {
protected:
    void SetUp() override {
        StartApp();
        PlayerSaveHandler::OFFLINE = true;
    }
    void TearDown() override {
        PlayerSaveHandler::OFFLINE = false;
        Op::Clear();
        PlayerEntity::CurrentCharacter = CharInfo{};
    }
    IPlayerProgress& Progress() { return WorldEntryLinks::Progress(); }
};

TEST_F(ProgressLinkTest, TheGameReadsAndSetsThePlayerOperationsState) {
    Progress().SetActiveScene(2);
    EXPECT_EQ(Op::activeScene, 2);
    Op::lstCheckPoint = 7;
    Op::IsNet = true;
    Op::CurrentHealthPercent = 40;
    Progress().SetFirstPlay(false);
    EXPECT_EQ(Progress().lstCheckPoint(), 7);
    EXPECT_TRUE(Progress().IsNet());
    EXPECT_FALSE(Op::FirstPlay);
    EXPECT_FLOAT_EQ(Progress().CurrentHealthPercent(), 40.0f);
    // Statics outlive the test, so these four are set again by hand instead of leaking into the
    // next one.
    Op::IsNet = false;
    Op::FirstPlay = true;
    Op::lstCheckPoint = 999;
    Op::activeScene = 0;
}

TEST_F(ProgressLinkTest, StoredAnswersArriveOnALaterPassNeverWithinTheCall) {
    bool created = false;
    const PlayerSaveHandler::Texts unequipped(EquipSlot::Count, "-1");
    PlayerSaveHandler::CreateCharacter("Ann", "", unequipped, {}, {}, 1, {},
                                       [&] { created = true; });
    ASSERT_TRUE(created);

    bool listed = false;
    Progress().UploadCharList([&] { listed = true; });
    EXPECT_FALSE(listed);
    Frame();
    Frame();
    ASSERT_TRUE(listed);
    ASSERT_EQ(Op::tempCharsInfo.size(), 1u);

    // The link's GetStatusDead takes no GUID, so the current character must be set first; the
    // direct query below names the same one.
    PlayerEntity::CurrentCharacter.GUID = Op::tempCharsInfo[0].GUID;
    std::optional<int> dead;
    Progress().GetStatusDead([&](int status) { dead = status; });
    EXPECT_FALSE(dead);
    Frame();
    std::optional<int> stored;
    // Asked directly, the handler answers within the call, which gives a reference value for the
    // deferred answer.
    PlayerSaveHandler::GetStatusDead(Op::tempCharsInfo[0].GUID, [&](int s) { stored = s; });
    ASSERT_TRUE(stored);
    EXPECT_EQ(dead, stored);

    // The lobby's leaving empties the list the next lobby reads again.
    Progress().Clear();
    EXPECT_TRUE(Op::tempCharsInfo.empty());
}

}  // namespace
}  // namespace tharnvale
