/*
 * Checks the gold, spell lists and characteristics of a character record through their public
 * calls. Gold is driven by two tables of amounts, one for paying and one for adding. The spell
 * lists are first filled from text and then offered texts they must refuse, so the later steps of
 * that test depend on the earlier ones. The characteristics tests compare two views of one number:
 * the clamped value handed to readers and the raw value kept underneath.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <vector>

#include "game/data/model/char_characteristics.h"
#include "game/data/model/char_info.h"

namespace tharnvale {
namespace {

TEST(CharInfo, ANewRecordIsEmptyAndAlive) {
    const CharInfo info;
    for (const auto& slot : info.Equiped) EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(info.CWSlot, 10);
    EXPECT_EQ(info.dead, -1);
    EXPECT_EQ(info.GUID, "default");
    for (int spell : info.AttunedSpells) EXPECT_EQ(spell, -1);
    EXPECT_EQ(info.GetGold(), 0);
}

struct PayCase {
    int gold;
    int cost;
    bool paid;
    int goldAfter;
};

void PrintTo(const PayCase& c, std::ostream* os) {
    *os << c.gold << " pays " << c.cost;
}

class CharInfoPay : public ::testing::TestWithParam<PayCase> {};

TEST_P(CharInfoPay, PaysOnlyWhatTheGoldCovers) {
    const PayCase& c = GetParam();
    CharInfo info;
    info.SetGold(c.gold);
    // Asked before Pay, because Pay changes the gold: with 50 gold and cost 50, a later CanPay
    // would be judging 0 gold.
    EXPECT_EQ(info.CanPay(c.cost), c.paid);
    EXPECT_EQ(info.Pay(c.cost), c.paid);
    EXPECT_EQ(info.GetGold(), c.goldAfter);
}

// A negative cost pays gold in, so 7 paying -3 ends at 10. The INT_MIN rows need the sum to stop
// at INT_MAX, since negating INT_MIN overflows an int.
INSTANTIATE_TEST_SUITE_P(Costs, CharInfoPay,
                         ::testing::Values(PayCase{50, 50, true, 0}, PayCase{50, 51, false, 50},
                                           PayCase{50, 0, true, 50}, PayCase{0, 1, false, 0},
                                           PayCase{INT_MAX, -1, true, INT_MAX},
                                           PayCase{INT_MAX - 5, INT_MIN, true, INT_MAX},
                                           PayCase{0, INT_MIN, true, INT_MAX},
                                           PayCase{7, -3, true, 10}));

TEST(CharInfo, GoldNeverLeavesZeroToIntMax) {
    struct Case {
        int start;
        int added;
        int after;
    };
    // The floor applies on setting as well as on adding: -7 is stored as 0, so adding 3 gives 3.
    const Case cases[] = {
        {0, 40, 40},
        {40, -15, 25},
        {25, -50, 0},
        {INT_MAX, 1, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {0, INT_MIN, 0},
        {INT_MIN, 0, 0},
        {-7, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.added));
        CharInfo info;
        info.SetGold(c.start);
        EXPECT_GE(info.GetGold(), 0);
        info.AddGold(c.added);
        EXPECT_EQ(info.GetGold(), c.after);
    }
}

TEST(CharInfo, SpellListsReplaceOrKeepWhatWasThere) {
    CharInfo info;
    EXPECT_TRUE(info.SetAttunedSpells(""));
    EXPECT_EQ(info.AttunedSpells, (std::array<int, 6>{-1, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(info.SetAttunedSpells("3,-1,-1,-1,-1,7"));
    EXPECT_EQ(info.AttunedSpells, (std::array<int, 6>{3, -1, -1, -1, -1, 7}));
    EXPECT_TRUE(info.SetSpells("0,2,5"));
    EXPECT_EQ(info.CharacterSpells, (std::vector<int>{0, 2, 5}));

    struct Bad {
        const char* text;
        bool attuned;
    };
    // An attuned list needs exactly six numbers, while the other list may have any length. In
    // "1,2,3,4,5,q" the fault comes last, which catches a reader that stores numbers before the
    // whole text has been checked.
    for (const Bad& bad :
         {Bad{"1,x,3", false}, Bad{"1,,3", false}, Bad{"4,", false}, Bad{"1.5", false},
          Bad{"1,2,3", true}, Bad{"1,2,3,4,5,6,7", true}, Bad{"1,2,3,4,5,q", true}}) {
        // Declared inside the loop so that a message from an earlier text cannot satisfy the check
        // for this one.
        std::string error;
        const bool ok = bad.attuned ? info.SetAttunedSpells(bad.text, &error)
                                    : info.SetSpells(bad.text, &error);
        EXPECT_FALSE(ok) << bad.text;
        EXPECT_FALSE(error.empty()) << bad.text;
    }
    EXPECT_EQ(info.AttunedSpells, (std::array<int, 6>{3, -1, -1, -1, -1, 7}));
    EXPECT_EQ(info.CharacterSpells, (std::vector<int>{0, 2, 5}));
}

struct ClampCase {
    int raw;
    int read;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.raw;
}

class CharacteristicClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(CharacteristicClamp, ReadsClampedButKeepsTheRawValue) {
    CharCharacteristics c(1, {0, 0, 0});
    c.AddParams(1, GetParam().raw);
    EXPECT_EQ(c.GetParameterValue(1), GetParam().read);
    EXPECT_EQ(c.GetAllParameters()[1], GetParam().raw);
}

INSTANTIATE_TEST_SUITE_P(Values, CharacteristicClamp,
                         ::testing::Values(ClampCase{120, 99}, ClampCase{-5, 0}, ClampCase{0, 0},
                                           ClampCase{99, 99}, ClampCase{100, 99}, ClampCase{55, 55},
                                           ClampCase{INT_MIN, 0}));

TEST(CharCharacteristics, BonusesComeOffExactlyEvenPastTheArray) {
    CharCharacteristics c(4, {10, 20});
    EXPECT_EQ(c.LenghtParams, 2);
    EXPECT_EQ(c.GetParameterValue(6), 0);
    EXPECT_EQ(c.GetParameterValue(-1), 0);
    // Index 6 lies past the two starting values, so adding there grows the array to seven entries,
    // with zeros between.
    c.AddParams(6, 7);
    c.AddParams(0, 95);
    EXPECT_EQ(c.GetParameterValue(6), 7);
    EXPECT_EQ(c.GetParameterValue(0), 99);
    c.RemoveParams(6, 7);
    // Index 0 holds a raw 105 here and reads as 99. Taking 95 off the raw value returns to 10;
    // taking it off the clamped one would leave 4.
    c.RemoveParams(0, 95);
    EXPECT_EQ(c.GetAllParameters(), (std::vector<int>{10, 20, 0, 0, 0, 0, 0}));
    // A copy is its own: changing it leaves the original alone.
    CharCharacteristics copy = c;
    copy.AddParams(1, 5);
    EXPECT_EQ(c.GetParameterValue(1), 20);
}

}  // namespace
}  // namespace tharnvale
