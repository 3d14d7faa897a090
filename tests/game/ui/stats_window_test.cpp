/*
 * Drives the stats popup as a player would, pressing its buttons and reading its labels, and
 * compares the result with the character's static data. Open must run before the other helpers,
 * because they all read through the window pointer it stores. Points added with plus stay pending
 * in the button pairs until the apply button is pressed. ExpectConsistent ties the pairs, the
 * window's counts, the free points label and the character's own values together. FreePoints lives
 * in static state, so a test can change it behind an open window.
 */
#include <gmock/gmock.h>

#include <vector>

#include "game/data/static_info/character_static_info.h"
#include "game/ui/windows/stats_popup.h"
#include "player_character_fixture.h"
#include "player_windows_fixture.h"

namespace tharnvale::testing {
namespace {

using Op = PlayerEntityOperator;
using ::testing::EndsWith;

class StatsWindowTest : public PlayerWindowsTest {
protected:
    // Some tests leave 1 or 0 in this static field, so it is set again before each test and before
    // a window reads it.
    StatsWindowTest() { PlayerEntity::CurrentCharacter.FreePoints = 3; }
    StatsPopUp* Open() { return window = ui->ShowPopUp<StatsPopUp>(); }
    // Valid indices are 0 to 7, in the same order as characterParameters and the value labels.
    PlusMinusButtons& Pair(int i) { return *window->plusMinusButtons[static_cast<size_t>(i)]; }
    void Plus(int i) { Press(Pair(i).plusButton.get()); }
    void Minus(int i) { Press(Pair(i).minusButton.get()); }
    bool PlusShows(int i) { return Pair(i).plusButton->gameObject().activeSelf(); }
    bool MinusShows(int i) { return Pair(i).minusButton->gameObject().activeSelf(); }
    std::string Value(int i) {
        return Text(*window, "uilabelCharacteristics/" + std::to_string(i));
    }
    std::string Free() { return Text(*window, "freePointsLabel"); }
    // Both copies and the window's own counts agree with what the pairs hold.
    void ExpectConsistent(int own) {
        // The argument is what the character itself holds, not yet reduced by pending points: with
        // 3 owned and 2 pending, both the window and its label must give 1.
        int pending = 0;
        for (int i = 0; i < 8; ++i) pending += Pair(i).countOfPluses();
        EXPECT_EQ(window->allCountVal, pending);
        EXPECT_EQ(window->freePoints, own - pending);
        EXPECT_EQ(Free(), std::to_string(own - pending));
        // Read afresh on each call, so after an apply the base already contains the spent points
        // and the pending part must be back to 0.
        const CharCharacteristics base = Op::GetClearedCharacteristics();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(
                window->clearedCharCharacteristics.characterParameters[static_cast<size_t>(i)],
                base.characterParameters[static_cast<size_t>(i)] + Pair(i).countOfPluses());
    }
    StatsPopUp* window = nullptr;
};

TEST_F(StatsWindowTest, SpendTakeBackAndApply) {
    Open();
    EXPECT_EQ(Value(3), "13");
    EXPECT_FALSE(MinusShows(3));
    EXPECT_FALSE(window->applyButton->gameObject().activeSelf());
    Plus(3);
    Plus(3);
    Plus(0);
    EXPECT_EQ(Value(3), "15");
    EXPECT_EQ(Free(), "0");
    // All three points are pending, so every pair loses its plus, not only the two that were used.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(PlusShows(i));
    EXPECT_TRUE(window->applyButton->gameObject().activeSelf());
    EXPECT_EQ(Text(*window, "applyButton/Label"), "Confirm");
    Minus(3);
    EXPECT_EQ(Value(3), "14");
    // The point given back by pair 3 can go to any pair, so a plus returns on one that was never
    // touched.
    EXPECT_TRUE(PlusShows(5));
    // A minus takes back only what its pair added.
    Minus(5);
    EXPECT_EQ(Value(5), "15");
    ExpectConsistent(3);

    Press(window->applyButton.get());
    EXPECT_EQ(Text(*window, "applyButton/Label"), "Applying characteristics ...");
    EXPECT_FALSE(window->applyButton->pressable());
    // Three points less the two still pending leaves 1, and it is deducted on the press itself,
    // while the new characteristics are read only after the frames below.
    EXPECT_EQ(PlayerEntity::CurrentCharacter.FreePoints, 1);
    Frames(2);
    EXPECT_EQ(Op::GetCharacteristics().characterParameters[3], 14);
    EXPECT_EQ(Op::GetCharacteristics().characterParameters[0], 11);
    EXPECT_EQ(Value(3), "14");
    EXPECT_FALSE(MinusShows(3));
    EXPECT_FALSE(window->applyButton->gameObject().activeSelf());
    // The character now owns 1 point and nothing is pending, so the same check runs with 1 instead
    // of 3.
    ExpectConsistent(1);
}

TEST_F(StatsWindowTest, ARefreshWhilePointsArePendingKeepsThem) {
    Open();
    Plus(1);
    Plus(1);
    Op::CharacterCalcr().StatsUpdated.Raise();
    EXPECT_EQ(Value(1), "13");
    EXPECT_EQ(Pair(1).countOfPluses(), 2);
    EXPECT_TRUE(MinusShows(1));
    EXPECT_TRUE(window->applyButton->gameObject().activeSelf());
    ExpectConsistent(3);
    // Taken back to the character's own value and not one below.
    Minus(1);
    Minus(1);
    // Only two points were added here, so the third press has nothing to take back and the value
    // stays at 11.
    Minus(1);
    EXPECT_EQ(Value(1), "11");
    ExpectConsistent(3);
    // Points spent elsewhere meanwhile cannot be paid: the pending ones go.
    Plus(2);
    Plus(2);
    // Two points are pending on pair 2 but only one is owned now, so the refresh drops both
    // instead of keeping one: 14 falls back to 12.
    PlayerEntity::CurrentCharacter.FreePoints = 1;
    Op::CharacterCalcr().StatsUpdated.Raise();
    EXPECT_EQ(Value(2), "12");
    EXPECT_FALSE(MinusShows(2));
    ExpectConsistent(1);
}

TEST_F(StatsWindowTest, InGameForbidsSpendingInEitherOrder) {
    // Set after the window opened, as the heads-up display does: at once.
    Open();
    EXPECT_TRUE(PlusShows(0));
    window->SetInGame(true);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(PlusShows(i));
    // The in-game flag is not set again before the next opening, so it has to outlast the close.
    window->Close();
    // Set before it opens.
    Open();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(PlusShows(i));
    window->SetInGame(false);
    EXPECT_TRUE(PlusShows(4));
    window->Close();
    // With the flag off, having no points is by itself enough to hide every plus.
    PlayerEntity::CurrentCharacter.FreePoints = 0;
    Open();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(PlusShows(i));
}

TEST_F(StatsWindowTest, BarMaximaReadTheTablesThroughTheClamp) {
    // Each entry encodes its own origin as table * 1000 + value, so an expected maximum shows
    // which table and which index were read.
    static std::vector<CharacterParameter> tables = [] {
        std::vector<CharacterParameter> t(6);
        for (int table = 0; table < 6; ++table)
            for (int v = 0; v < 100; ++v)
                t[static_cast<size_t>(table)].ResultValues[static_cast<size_t>(v)] =
                    table * 1000 + v;
        return t;
    }();
    CharacterStaticInfo::CharacterParameters = tables;
    PlainPlayer player;
    Op::CharacterCalcr().SetCharacteristics(
        CharCharacteristics(1, {10, 11, 150, 120, -5, 15, 16, 17}));
    Op::CharacterCalcr().additiveHp = 5;
    Op::CharacterCalcr().additiveMp = 7;
    Open();
    EXPECT_EQ(Value(3), "120");
    // 3104 is table 3 at index 99, since 120 is clamped to the last entry, plus the additive 5.
    // Likewise 5106 is 5000 + 99 + 7, and 4000 is table 4 at index 0, where -5 is clamped up. The
    // label above still shows the unclamped 120.
    EXPECT_THAT(Text(*window, "tickElemSliders/0/Value"), EndsWith("/ 3104"));
    EXPECT_THAT(Text(*window, "tickElemSliders/1/Value"), EndsWith("/ 5106"));
    EXPECT_THAT(Text(*window, "tickElemSliders/2/Value"), EndsWith("/ 4000"));
    // A point on vitality raises the health maximum at once.
    Op::CharacterCalcr().SetCharacteristics(
        CharCharacteristics(1, {10, 11, 12, 13, 14, 15, 16, 17}));
    Op::CharacterCalcr().StatsUpdated.Raise();
    Plus(3);
    // 3000 plus 13 and the one pending point; the additive 5 from before no longer counts after
    // the second SetCharacteristics.
    EXPECT_THAT(Text(*window, "tickElemSliders/0/Value"), EndsWith("/ 3014"));
    window->Close();
    // The tables are static state, so they are emptied for later tests, after the window that
    // reads them has closed.
    CharacterStaticInfo::CharacterParameters = {};
}

TEST_F(StatsWindowTest, ListenersStayBalancedOverManyOpenings) {
    PlainPlayer player;
    // Counts are compared with those taken before the first opening, since other listeners may
    // already be there.
    const size_t calc = Op::CharacterCalcr().StatsUpdated.Count();
    const size_t statuses = player.statuses.TickStatusShift.Count();
    for (int i = 0; i < 4; ++i) {
        Open();
        EXPECT_EQ(Op::CharacterCalcr().StatsUpdated.Count(), calc + 1);
        EXPECT_EQ(player.statuses.TickStatusShift.Count(), statuses + 1);
        window->Close();
    }
    EXPECT_EQ(Op::CharacterCalcr().StatsUpdated.Count(), calc);
    EXPECT_EQ(player.statuses.TickStatusShift.Count(), statuses);
    // Reads the last window after its close, so the object must still exist then.
    EXPECT_EQ(Pair(0).Changed.Count(), 0u);
}

}  // namespace
}  // namespace tharnvale::testing
