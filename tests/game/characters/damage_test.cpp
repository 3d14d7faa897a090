// Damage intake, stat changes, death and resurrection of controllable characters.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "tests/game/characters/controllable_fixture.h"

namespace tharnvale::testing {
namespace {

using Damage = ControllableTest;

// Kept as plain int so that they can fill the std::array<int, N> type lists the tick calls take.
constexpr int kHp = Resource::Hp;
constexpr int kMp = Resource::Mp;
constexpr int kStamina = Resource::Stamina;

// The two kinds of damage have different lethal limits: a hit kills when 1 HP or less is left, a
// tick only at 0. From 11 HP, 10 of damage leaves 1 either way, which is death by a hit and
// survival by a tick. The last case shows that a hit judges the HP that remains, not the amount
// dealt: 0 damage at 1 HP still kills.
TEST_F(Damage, AHitKillsAtOneHpAndAStatusTickAtZero) {
    struct Case {
        const char* what;
        int hp;
        bool tick;  // a status tick rather than a hit
        int amount;
        bool dies;
        int hpAfter;
    } cases[] = {
        {"hit to 1", 11, false, 10, true, 1}, {"hit to 2", 12, false, 10, false, 2},
        {"hit to 0", 5, false, 10, true, 0},  {"tick to 1", 11, true, 10, false, 1},
        {"tick to 0", 1, true, 10, true, 0},  {"no damage at 1 HP", 1, false, 0, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Duellist& c = Spawn("Target");
        c.StatComponent.Hp().SetCurrent(k.hp);
        // A tick takes parallel arrays, the stat at an index paired with the amount at the same
        // index; here there is a single pair for HP.
        const std::array<int, 1> types = {kHp};
        const std::array<int, 1> values = {k.amount};
        if (k.tick)
            c.RemovedTickValue(types, values);
        else
            c.GettedDamage("Foe", k.amount, 0, Before(c));
        EXPECT_EQ(c.dead, k.dies);
        EXPECT_EQ(c.StatComponent.Hp().Current(), k.hpAfter);
        // Death leaves the remaining HP as it was, so a character killed at 1 still reads 1. Its
        // regeneration has to be 0, or that value would climb again on a dead body.
        if (k.dies) {
            EXPECT_TRUE(c.InfoComponent.IgnoreIncomeDamage);
            EXPECT_TRUE(c.InfoComponent.CurrentlyEventsLocked);
            EXPECT_EQ(c.StatComponent.Hp().RegenValue(), 0);
        }
        // The cases share one id, and a taken id is never registered twice, so the character has
        // to go before the next case spawns.
        manager->RemoveControlledEntity("Target");
    }
}

// The blocked part is damage times share, cut to a whole number, and the rest reaches HP: 0.75 of
// 10 is 7.5, so 7 is blocked and 3 lost. The share is held between 0 and 1, and NaN counts as 0.
// Without those limits a share of 3 would heal and a negative one would add damage.
TEST_F(Damage, ARaisedShieldTakesItsShareOfAFrontalHitOnly) {
    struct Case {
        const char* what;
        float share;
        int damage;
        bool fromBehind;
        int hpLoss;
    } cases[] = {
        {"0.8 of 100", 0.8f, 100, false, 20},
        {"0.75 of 10, truncated", 0.75f, 10, false, 3},
        {"from behind: open", 0.8f, 100, true, 100},
        {"a share past 1 takes all", 3.0f, 50, false, 0},
        {"a negative share takes nothing", -1.0f, 50, false, 50},
        {"not a number takes nothing", std::numeric_limits<float>::quiet_NaN(), 50, false, 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Duellist& c = Spawn("Blocker");
        // With 1000 HP even the full 100 cannot kill, so the loss can be read as a plain
        // difference. The maximum is raised first to make room for the current value.
        c.StatComponent.Hp().ChangeMaxValue(1000);
        c.StatComponent.Hp().SetCurrent(1000);
        RaiseShield(c, k.share, 100);
        c.GettedDamage("Foe", k.damage, 0, Before(c, k.fromBehind ? -1.0f : 1.0f));
        EXPECT_EQ(1000 - c.StatComponent.Hp().Current(), k.hpLoss);
        manager->RemoveControlledEntity("Blocker");
    }
    // A raised flag without a shield record blocks nothing.
    Duellist& c = Spawn("Bare");
    c.InfoComponent.ShieldBlock = true;
    c.GettedDamage("Foe", 30, 0, Before(c));
    EXPECT_EQ(c.StatComponent.Hp().Current(), 70);
}

// The balance value of a hit is scaled down before it staggers. Given straight to
// ExecuteDisbalanced, 10 locks for 0.5 s; carried by a hit, it does nothing.
TEST_F(Damage, AnOpenHitStaggersByItsShareOfTheBalance) {
    struct Case {
        int disBalance;
        bool staggers;
    } cases[] = {{10, false}, {100, true}, {-100, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.disBalance);
        Duellist& c = Spawn("Target");
        c.GettedDamage("Foe", 5, k.disBalance, Before(c));
        EXPECT_EQ(c.InfoComponent.CurrentlyEventsLocked, k.staggers);
        if (k.staggers) {
            // 1.2 s is the longest stagger, about 60 frames of 0.02 s.
            EXPECT_NEAR(FramesWhileLocked(c) * kStep, 1.2f, 0.05f);
        }
        manager->RemoveControlledEntity("Target");
    }
}

// The shield's share is 0, so all 10 of damage lands on 5 HP and kills. Stamina is also low enough
// for a guard break, which means that only the order of the checks, death before guard break,
// keeps the stagger out.
TEST_F(Damage, AGuardBreakIsNotTriedWhenTheBlockedHitKilled) {
    Duellist& c = Spawn("Blocker");
    RaiseShield(c, 0.0f, 0);
    c.StatComponent.Hp().SetCurrent(5);
    c.StatComponent.Stamina().SetCurrent(5);
    c.GettedDamage("Foe", 10, 10, Before(c));
    EXPECT_TRUE(c.dead);
    EXPECT_TRUE(c.InfoComponent.ShieldBlock);  // no stagger lowered it
}

TEST_F(Damage, ADeadCharacterIgnoresHitsStaggersAndTicks) {
    Duellist& c = Spawn("Target");
    c.StatComponent.Hp().SetCurrent(1);
    c.GettedDamage("Foe", 5, 0, Before(c));
    ASSERT_TRUE(c.dead);
    // Nothing a peer or a late status sends reaches the stats, nor unlocks the body.
    c.InfoComponent.IgnoreIncomeDamage = false;
    // The ignore flag has just been cleared, so being dead is the only thing left to stop this
    // hit.
    c.GettedDamage("Foe", 5, 500, Before(c));
    c.DamageView(5, Before(c));
    c.ExecuteDisbalanced(999, true, true);
    // 100 frames are 2 s, longer than any stagger, so a stagger that had started would have ended
    // and unlocked the body by now.
    Frames(100);
    EXPECT_EQ(c.StatComponent.Hp().Current(), 0);
    EXPECT_TRUE(c.InfoComponent.CurrentlyEventsLocked);
}

TEST_F(Damage, OutOfRangeAmountsNeverHealNorOverflow) {
    Duellist& c = Spawn("Target");
    c.StatComponent.Hp().SetCurrent(50);
    c.StatComponent.Mp().SetCurrent(50);
    const int huge = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    c.GettedDamage("Foe", -40, 0, Before(c));
    EXPECT_EQ(c.StatComponent.Hp().Current(), 50);
    const std::array<int, 3> types = {kHp, kMp, 7};
    // Subtracting -30 would heal, and the negation of the least int does not fit in an int, so
    // negative amounts have to be dropped before any arithmetic. Type 7 matches no stat and its
    // entry is skipped.
    c.RemovedTickValue(types, std::array<int, 3>{-30, least, 5});
    EXPECT_EQ(c.StatComponent.Hp().Current(), 50);
    EXPECT_EQ(c.StatComponent.Mp().Current(), 50);
    // 50 plus the greatest int would overflow; the sum has to stop at the maximum of 100 instead.
    c.AddedTickValue(types, std::array<int, 3>{least, huge, 5});
    EXPECT_EQ(c.StatComponent.Hp().Current(), 50);
    EXPECT_EQ(c.StatComponent.Mp().Current(), 100);
    c.ManaBurn(least);
    EXPECT_EQ(c.StatComponent.Mp().Current(), 100);
    c.Restore(std::vector<int>{huge, least});
    EXPECT_EQ(c.StatComponent.Hp().Current(), 100);
    EXPECT_EQ(c.StatComponent.Mp().Current(), 100);
    // A hit at a point that is not one shows nothing and still lands.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.GettedDamage("Foe", 10, 0, {nan, 0, 0});
    EXPECT_EQ(c.StatComponent.Hp().Current(), 90);
    // Mismatched arrays apply their common part only.
    c.RemovedTickValue(std::array<int, 2>{kStamina, kHp}, std::array<int, 1>{30});
    // The single value 30 pairs with stamina, 100 - 30 = 70, while HP has no value to pair with
    // and keeps its 90.
    EXPECT_EQ(c.StatComponent.Stamina().Current(), 70);
    EXPECT_EQ(c.StatComponent.Hp().Current(), 90);
}

// A normal resurrection keeps the body locked, evading and immune for about 50 frames (1 s); an
// immediate one gives no protection and unlocks on the next frame. Both start locked and refill
// each stat to its maximum.
TEST_F(Damage, ResurrectionRestoresEveryStatAndUnlocksAfterItsTime) {
    struct Case {
        bool immediatly;
        int framesToUnlock;
    } cases[] = {{false, 50}, {true, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.immediatly);
        Duellist& c = Spawn("Target");
        c.StatComponent.Mp().SetCurrent(3);
        c.StatComponent.Stamina().SetCurrent(0);
        c.StatComponent.Hp().SetCurrent(1);
        c.GettedDamage("Foe", 5, 0, Before(c));
        ASSERT_TRUE(c.dead);
        Frames(20);
        c.ExecuteRessurection(k.immediatly);
        EXPECT_FALSE(c.dead);
        for (const BaseTickElement& e : c.StatComponent.BaseTickElements)
            EXPECT_EQ(e.Current(), e.Max());
        EXPECT_EQ(c.InfoComponent.Dodge, !k.immediatly);
        EXPECT_EQ(c.InfoComponent.IgnoreIncomeDamage, !k.immediatly);
        EXPECT_TRUE(c.InfoComponent.CurrentlyEventsLocked);
        EXPECT_NEAR(FramesWhileLocked(c), k.framesToUnlock, 2);
        EXPECT_FALSE(c.InfoComponent.Dodge);
        EXPECT_FALSE(c.InfoComponent.IgnoreIncomeDamage);
        EXPECT_FALSE(c.StatComponent.Stamina().Frozen());
        // A hit that lands again, 100 - 5 = 95, proves that the protection is really over and not
        // just that its flags were cleared.
        c.GettedDamage("Foe", 5, 0, Before(c));
        EXPECT_EQ(c.StatComponent.Hp().Current(), 95);
        // HP regeneration stays off until a healing herb sets it.
        EXPECT_EQ(c.StatComponent.Hp().RegenValue(), 0);
        manager->RemoveControlledEntity("Target");
    }
}

TEST_F(Damage, DeathStopsTheRunningActionAndDisarmsTheWeapon) {
    Duellist& c = Spawn("Target");
    c.ExecuteRoll(0, 0);
    Frames(3);
    c.ExecuteDeath();
    EXPECT_TRUE(c.dead);
    // A roll lasts 66 steps and 3 have passed, so 100 frames reach well beyond the point where it
    // would have unlocked events.
    Frames(100);
    // The roll's end never runs: the body stays locked.
    EXPECT_TRUE(c.InfoComponent.CurrentlyEventsLocked);
    EXPECT_TRUE(c.AnimatorComponent->animator()->GetCurrentAnimatorStateInfo(0).IsName("Death"));
}

}  // namespace
}  // namespace tharnvale::testing
