/*
 * Checks combat and reward rules by calling them directly, with no scene or host object. The combo
 * budget carries state between calls: its test sets it up, ticks it until hits arrive, then spends
 * them. The other rules are computed from the values passed in, mostly fed from case tables or
 * loops. Rules that involve chance take a seeded generator, so a run repeats the same draws.
 */
#include <gtest/gtest.h>

#include "game/ai/npc_rules.h"

namespace tharnvale {
namespace {

TEST(NpcRules, ComboBudgetStartsEmptyAndRefillsAfterItsWait) {
    engine::Random random(3);
    ComboBudget b;
    b.SetUp(3, 4.5f);
    EXPECT_FALSE(b.Spend(random));  // nothing until the first wait is over
    EXPECT_EQ(b.hitCounter, 0);
    const float frame = 1.0f / 60;
    int frames = 0;
    // The cap of 1000 frames makes a missing refill fail the checks below instead of hanging. The
    // expected count is 4.5 * 60 = 270.
    while (b.hitCounter == 0 && frames < 1000) {
        b.Tick(frame);
        ++frames;
    }
    EXPECT_NEAR(frames * frame, 4.5f, frame);
    EXPECT_EQ(b.hitCounter, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.Spend(random));
    EXPECT_FALSE(b.Spend(random));
    // The next wait is drawn between 3 and the configured time, in either order.
    EXPECT_GE(b.restoreHitCounter, 3.0f);
    EXPECT_LE(b.restoreHitCounter, 4.5f);
    ComboBudget quick;
    quick.SetUp(1, 1.0f);
    // Writing the counter directly skips the first wait. The configured time of 1 is below 3, so
    // here it is the lower bound.
    quick.hitCounter = 1;
    EXPECT_TRUE(quick.Spend(random));
    EXPECT_GE(quick.restoreHitCounter, 1.0f);
    EXPECT_LE(quick.restoreHitCounter, 3.0f);
}

TEST(NpcRules, OnlineScaleDividesDamageAndMultipliesExperience) {
    struct Case {
        bool online;
        int players;
        int damage, applied;
        std::uint32_t exp, granted;
    };
    // Results drop their fraction: with three players a scale of 1.9 turns 100 damage into 52.6,
    // applied as 52, and 100 experience into 190.
    const Case cases[] = {
        {false, 3, 100, 100, 100, 100},
        {true, 1, 100, 100, 100, 100},
        {true, 3, 100, 52, 100, 190},
        {true, 2, 7, 4, 7, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        const float s = OnlineScale(c.online, c.players);
        EXPECT_EQ(ScaledDamage(c.damage, s), c.applied);
        EXPECT_EQ(ScaledExp(c.exp, s), c.granted);
    }
}

TEST(NpcRules, HPReSetLosesNoPointToRounding) {
    for (int max : {1, 22, 97, 300, 2400, 9999})
        for (int hp = 0; hp <= max; hp += std::max(1, max / 97)) {
            const float fraction = static_cast<float>(hp) / static_cast<float>(max);
            ASSERT_EQ(HPForFraction(max, fraction), hp) << hp << " of " << max;
        }
    // As floats, 13 / 22 * 22 comes out just under 13, so plain truncation would lose a point. The
    // next check shows that a real fraction, 55.5, is still cut to 55.
    EXPECT_EQ(HPForFraction(22, 13.0f / 22.0f), 13);
    EXPECT_EQ(HPForFraction(100, 0.555f), 55);
}

TEST(NpcRules, RewardGates) {
    struct Case {
        const char* what;
        RewardGate gate;
        bool near, grants;
    };
    // The gate holds a squared distance, so 16 units is 256. A missing distance counts as not
    // near, and a penalty blocks the grant without changing nearness.
    const Case cases[] = {
        {"close", {false, 100.0f, false}, true, true},
        {"at 250", {false, 250.0f, false}, true, true},
        {"16 units away", {false, 256.0f, false}, false, false},
        {"player dead", {true, 1.0f, false}, false, false},
        {"player has no body", {false, std::nullopt, false}, false, false},
        {"penalty", {false, 1.0f, true}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.gate.Near(), c.near);
        EXPECT_EQ(c.gate.Grants(), c.grants);
    }
}

TEST(NpcRules, DropsAndGold) {
    engine::Random random(11);
    DropTable sure{{100, 0, 100}, {1, 2, 3}, {4, 5, 6}, {0, 1}};
    int goldless = 0;
    for (int i = 0; i < 500; ++i) {
        const DropRoll roll = RollDrops(sure, false, random);
        ASSERT_EQ(roll.loot, (std::vector<DropRow>{{1, 4}, {3, 6}}));
        // Without a death effect a range of [0, 1) never gives gold.
        goldless += roll.gold ? 0 : 1;
    }
    EXPECT_EQ(goldless, 500);

    // With a death effect gold always comes, even below zero.
    DropTable negative{{}, {}, {}, {-5, 0}};
    for (int i = 0; i < 200; ++i) {
        const DropRoll roll = RollDrops(negative, true, random);
        ASSERT_TRUE(roll.gold);
        ASSERT_GE(*roll.gold, -5);
        ASSERT_LT(*roll.gold, 0);
    }

    // Without one, about 70 % of kills give gold.
    DropTable gold{{}, {}, {}, {5, 20}};
    int given = 0;
    for (int i = 0; i < 2000; ++i) given += RollDrops(gold, false, random).gold ? 1 : 0;
    // The tolerance of 90 is over four standard deviations, about 20.5 for 2000 draws at 0.7.
    EXPECT_NEAR(given, 1400, 90);

    // Arrays of different lengths and a malformed gold range read nothing past their ends.
    DropTable ragged{{100, 100, 100}, {7}, {1, 2}, {5}};
    // The shortest list sets the number of rows, here one.
    const DropRoll roll = RollDrops(ragged, true, random);
    EXPECT_EQ(roll.loot, (std::vector<DropRow>{{7, 1}}));
    EXPECT_FALSE(roll.gold);
}

TEST(NpcRules, DrawsComeInAFixedOrder) {
    DropTable t{{50, 50}, {1, 2}, {1, 1}, {5, 20}};
    // Equal seeds let b replay the draws of a: one per row in table order, then the gold amount.
    // An extra or moved draw breaks the match.
    engine::Random a(5), b(5);
    const DropRoll roll = RollDrops(t, true, a);
    std::vector<DropRow> expected;
    if (b.Fraction() < 0.5f) expected.push_back({1, 1});
    if (b.Fraction() < 0.5f) expected.push_back({2, 1});
    EXPECT_EQ(roll.loot, expected);
    EXPECT_EQ(*roll.gold, b.Range(5, 20));
}

}  // namespace
}  // namespace tharnvale
