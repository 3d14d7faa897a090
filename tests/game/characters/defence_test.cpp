// Block, parry, roll and dodge, stagger and falling of controllable characters, counted in
// 0.02 s physics steps (one per frame here).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/box_collider.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "tests/game/characters/controllable_fixture.h"

namespace tharnvale::testing {
namespace {

using Defence = ControllableTest;

// --- parry ---

TEST_F(Defence, TheParryWindowOpensStrictlyBetweenItsBoundsOverEighteenSteps) {
    // Samples the parry once per frame and turns the frames into step numbers, counted from the
    // first step of the window loop.
    Duellist& c = Spawn("Parrier");
    // The parry keeps the lock it found and releases it when it ends.
    c.InfoComponent.CurrentlyEventsLocked = true;
    c.Parry();
    int loopStart = -1;  // the frame of the window loop's first step
    int openAfter = -1;
    int openSteps = 0;
    int lastOpen = -1;
    int frame = 0;
    // The limit of 200 frames turns a lock that is never released into a failed expectation
    // instead of an endless loop.
    for (; frame < 200 && c.InfoComponent.CurrentlyEventsLocked; ++frame) {
        Frames(1);
        if (loopStart < 0 && c.AnimatorComponent->AttackReady()) loopStart = frame;
        if (!c.InfoComponent.CanParry) continue;
        if (openAfter < 0) openAfter = frame - loopStart;
        ++openSteps;
        lastOpen = frame;
    }
    // 0.02 s steps summed in floats: open from 0.26 (the loop's step 14) to 0.59999996
    // (step 31); the loop runs to 0.7 in 36 steps and ends on the next.
    EXPECT_EQ(openAfter, 13);
    // Steps 14 to 31, both included, make 18.
    EXPECT_EQ(openSteps, 18);
    // Events unlock on step 37, the one after the loop's 36, and 37 - 31 = 6. The for loop has
    // already counted past the unlocking frame, hence the - 1.
    EXPECT_EQ(frame - 1 - lastOpen, 6);
    EXPECT_FALSE(c.InfoComponent.CanParry);
    EXPECT_EQ(c.executionEventPQ, ControllableCharacter::kNoEvent);
}

// A parry replaces whatever defence or combo was in progress. All of it is cleared within the
// call, before any frame runs, so a parrying character is never also blocking or evading.
TEST_F(Defence, AParryLowersTheShieldAndEndsEvasionAndTheCombo) {
    Duellist& c = Spawn("Parrier");
    RaiseShield(c, 0.5f, 10);
    c.InfoComponent.Dodge = true;
    c.CurrentComboAttack = 2;
    c.lastAttackTime = 5;
    c.Parry();
    EXPECT_FALSE(c.InfoComponent.ShieldBlock);
    EXPECT_FALSE(c.InfoComponent.Dodge);
    EXPECT_EQ(c.CurrentComboAttack, 0);
    EXPECT_EQ(c.lastAttackTime, ControllableCharacter::kComboResetIdle);
}

// --- roll and dodge ---

TEST_F(Defence, RollAndDodgeLastTheirStepsAndTheirEvasion) {
    // The step counts are one more than plain division gives: 1.3 / 0.02 is 65 and 0.9 / 0.02 is
    // 45, but the float countdown needs 66 and 46.
    struct Case {
        const char* what;
        float forward, side;
        int lockedSteps;  // physics steps until events unlock
        float evasionSeconds;
    } cases[] = {
        // Rolling_Time 1.3 and Dodge_Time 0.9 counted down by float steps.
        {"roll", 0, 0, 66, 1.3f},
        {"back-step", -1, 0, 46, 0.9f},
        {"dodge back", -0.1f, 0, 46, 0.9f},
        {"dodge right", 1, 1, 46, 0.9f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Duellist& c = Spawn(k.what);
        c.ExecuteRoll(k.forward, k.side);
        EXPECT_EQ(c.executionEventPQ, ControllableCharacter::kRollEvent);
        // Each roll or dodge costs 20 stamina up front. Stamina then stays frozen until the motion
        // ends, so none of it regenerates on the way.
        EXPECT_EQ(c.StatComponent.Stamina().Current(), 80);
        EXPECT_TRUE(c.StatComponent.Stamina().Frozen());
        EXPECT_TRUE(c.InfoComponent.Dodge);
        int steps = 0;
        int unlockedAt = -1;
        int evasion = 0;
        // The lock and the evasion run on separate clocks and may end on different frames, so the
        // loop waits for both and notes the first unlocked step as it passes.
        while ((c.InfoComponent.CurrentlyEventsLocked || c.InfoComponent.Dodge) && steps < 200) {
            Frames(1);
            ++steps;
            if (c.InfoComponent.Dodge) ++evasion;
            if (unlockedAt < 0 && !c.InfoComponent.CurrentlyEventsLocked) unlockedAt = steps;
        }
        EXPECT_EQ(unlockedAt, k.lockedSteps);
        // The evasion is timed in seconds, beside the stepped motion.
        EXPECT_NEAR(evasion * kStep, k.evasionSeconds, kStep);
        EXPECT_FALSE(c.StatComponent.Stamina().Frozen());
        EXPECT_EQ(c.executionEventPQ, ControllableCharacter::kNoEvent);
        manager->RemoveControlledEntity(k.what);
    }
}

// The forward value encodes the kind of evasion: 0 is a roll, -1 a back-step and -0.1 a dodge
// back. Without a locked target the character rolls only when it really moves; 0.05 still counts
// as standing. With a locked target it rolls unless the stick is pulled back to -0.05 or further.
TEST_F(Defence, TheRollRequestFollowsTheMovementState) {
    struct Case {
        const char* what;
        bool locked;
        float vertical;
        float forward;
    } cases[] = {
        {"standing: back-step", false, 0, -1},
        {"moving: roll", false, 1, 0},
        {"barely moving: back-step", false, 0.05f, -1},
        {"locked on: roll", true, 0, 0},
        {"locked on, barely back: roll", true, -0.04f, 0},
        {"locked on, pulling back: dodge back", true, -0.05f, -0.1f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Duellist& c = Spawn(k.what);
        c.InfoComponent.TargetLocked = k.locked;
        c.SetMovementDeltas(k.vertical, 0);
        // The movement state gets a frame to take in the deltas before the roll is requested.
        Frames(1);
        c.ExecuteRoll();
        // One entry means that the request without arguments led to exactly one roll, whose
        // forward value can then be compared.
        ASSERT_EQ(c.rollForwards.size(), 1u);
        EXPECT_FLOAT_EQ(c.rollForwards.front(), k.forward);
        manager->RemoveControlledEntity(k.what);
    }
}

// A zero way has two meanings here. With forward 0 the motion is a roll and its path is not
// measured; with forward -1 it is a back-step, which must stay in place once the animation cannot
// move the body.
TEST_F(Defence, ADodgeMovesAlongItsDirectionAndABackStepIsLeftToTheAnimation) {
    struct Case {
        const char* what;
        float forward, side;
        engine::Vector3 way;  // the direction it should have gone, facing +z
    } cases[] = {
        {"right wins a tie", 1, 1, {1, 0, 0}},
        {"forward", 1, 0.5f, {0, 0, 1}},
        {"left: 0.04 is not right", 0, 0.04f, {0, 0, 0}},  // forward 0 is a roll
        {"back", -0.1f, 0, {0, 0, -1}},
        {"back-step", -1, 0, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Duellist& c = Spawn(k.what);
        // With root motion off, any distance covered comes from the movement code and not from the
        // animation.
        c.AnimatorComponent->RootMotion(false);
        const engine::Vector3 start = c.BodyRoot()->position();
        c.ExecuteRoll(k.forward, k.side);
        FramesWhileLocked(c);
        engine::Vector3 moved = c.BodyRoot()->position() - start;
        // Height is dropped so that settling onto the floor does not count as movement.
        moved.y = 0;
        if (k.way == engine::Vector3::zero() && k.forward != 0) {
            EXPECT_LT(moved.magnitude(), 0.05f);
        } else if (k.way != engine::Vector3::zero()) {
            EXPECT_GT(engine::Vector3::Dot(moved, k.way), 0.5f);
            // The cross product with the up axis gives the horizontal direction at right angles to
            // the way, so this bounds the sideways drift. For {0, 0, 1} it is {-1, 0, 0}, the x
            // axis.
            EXPECT_LT(
                std::abs(engine::Vector3::Dot(moved, engine::Vector3::Cross(k.way, {0, 1, 0}))),
                0.05f);
        }
        manager->RemoveControlledEntity(k.what);
    }
}

TEST_F(Defence, ARollDuringAParryStopsTheParry) {
    Duellist& c = Spawn("Parrier");
    c.Parry();
    while (!c.InfoComponent.CanParry) Frames(1);
    // The roll comes while the window is open. The window has to close within this call, or the
    // character could parry and roll at once.
    c.ExecuteRoll(0, 0);
    EXPECT_FALSE(c.InfoComponent.CanParry);
    // The parry's end would have unlocked events 23 steps in; the roll keeps them for its 66.
    EXPECT_EQ(FramesWhileLocked(c), 66);
    EXPECT_FALSE(c.InfoComponent.CanParry);
}

// --- the attack's extra time ---

TEST_F(Defence, AnAttackWaitsItsExtraTimeInStepsUnlessSomethingIsBuffered) {
    // One step of one short segment; the extra time is counted down by float steps.
    auto locked = [this](float extra, bool buffered) {
        // Gives the number of frames a one-hit attack keeps events locked. Callers subtract a run
        // without extra time, so the length of the hit itself drops out.
        Duellist& c = Spawn("Attacker");
        HitSegment segment;
        segment.Duration = 0.1f;
        HitInfo hit;
        hit.HSegments = {segment};
        hit.ExtraTimeOut = extra;
        c.InfoComponent.AttackInfo.ComboHits = {hit};
        // SimpleAttack is called directly, so the running event is set by hand.
        c.executionEventPQ = ControllableCharacter::kAttackEvent;
        c.SimpleAttack(0);
        if (buffered) c.SetNextEvent(ControllableCharacter::kRollEvent);
        const int steps = FramesWhileLocked(c);
        manager->RemoveControlledEntity("Attacker");
        Frames(1);
        return steps;
    };
    const int without = locked(0, false);
    // 0.3 / 0.02 is 15, yet the float countdown takes one step more; 0.1 / 0.02 comes out at
    // exactly 5. A buffered event skips the wait altogether, so the next action starts at once.
    EXPECT_EQ(locked(0.3f, false) - without, 16);
    EXPECT_EQ(locked(0.1f, false) - without, 5);
    EXPECT_EQ(locked(0.3f, true) - without, 0);
}

// --- block ---

TEST_F(Defence, TheShieldTogglesAndItsStaminaRegenerationFollowsOnTheNextFrame) {
    Duellist& c = Spawn("Blocker");
    RaiseShield(c, 0.5f, 10);
    // RaiseShield leaves the shield up, so the flag is lowered first and the first toggle raises
    // it again.
    c.InfoComponent.ShieldBlock = false;
    c.ExecuteBlockShield();
    EXPECT_TRUE(c.InfoComponent.ShieldBlock);
    // The toggle changes only the flag; the regeneration rate is taken from it during the next
    // frame.
    Frames(1);
    EXPECT_EQ(c.StatComponent.Stamina().RegenValue(), ControllableCharacter::kBlockStaminaRegen);
    c.ExecuteBlockShield();
    EXPECT_FALSE(c.InfoComponent.ShieldBlock);
    Frames(1);
    EXPECT_EQ(c.StatComponent.Stamina().RegenValue(), ControllableCharacter::kFreeStaminaRegen);
}

// The stamina left after the cost decides: 19 - 9 = 10 breaks the guard, 20 - 9 = 11 holds. The
// hit is reduced in either case, half of 10 leaving 95 HP, so a breaking guard still absorbs its
// share of the blow that broke it.
TEST_F(Defence, AGuardBreaksAtTenStaminaLeft) {
    struct Case {
        int staminaBefore;
        bool breaks;
    } cases[] = {{19, true}, {20, false}, {12, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.staminaBefore);
        Duellist& c = Spawn("Blocker");
        // Stability 0 against a stagger value of 10 costs 9 stamina.
        RaiseShield(c, 0.5f, 0);
        c.StatComponent.Stamina().SetCurrent(k.staminaBefore);
        c.GettedDamage("Foe", 10, 10, Before(c));
        EXPECT_EQ(c.StatComponent.Stamina().Current(), k.staminaBefore - 9);
        EXPECT_EQ(c.StatComponent.Hp().Current(), 95);
        EXPECT_EQ(c.InfoComponent.CurrentlyEventsLocked, k.breaks);
        EXPECT_EQ(c.InfoComponent.ShieldBlock, !k.breaks);
        manager->RemoveControlledEntity("Blocker");
    }
}

// --- stagger ---

TEST_F(Defence, StaggerStrengthsPickTheirBands) {
    // Upper bounds belong to their band: 15 still gives 0.5 s and 16 gives 0.8 s, 30 and 31 part
    // 0.8 s from 1.0 s, and anything finite above 45 gives 1.2 s. Infinity is refused like NaN
    // rather than treated as a very strong stagger.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float strength;
        float lockedSeconds;  // 0: no stagger
    } cases[] = {{1, 0},     {10, 0.5f}, {15, 0.5f},  {16, 0.8f}, {30, 0.8f}, {31, 1.0f},
                 {45, 1.0f}, {46, 1.2f}, {999, 1.2f}, {-5, 0},    {nan, 0},   {inf, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.strength);
        Duellist& c = Spawn("Target");
        c.ExecuteDisbalanced(k.strength, true, false);
        const int frames = FramesWhileLocked(c);
        EXPECT_NEAR(frames * kStep, k.lockedSeconds, 0.05f);
        manager->RemoveControlledEntity("Target");
    }
}

TEST_F(Defence, AStaggerIsProtectedForItsLengthLessASixthOfASecond) {
    Duellist& c = Spawn("Target");
    c.ExecuteDisbalanced(999, true, false);  // 1.0 s: protected for 0.85 s
    // 40 frames are 0.8 s, still inside the protection; the 5 further on reach 0.9 s, just past
    // it. Had the second stagger been accepted, it would have renewed the protection and the check
    // at 0.9 s would fail.
    Frames(40);
    EXPECT_TRUE(c.protectBalance);
    c.ExecuteDisbalanced(999, false, false);  // dropped
    Frames(5);
    EXPECT_FALSE(c.protectBalance);
    c.ExecuteDisbalanced(10, false, false);  // taken: a new 0.5 s stagger from here
    EXPECT_NEAR(FramesWhileLocked(c) * kStep, 0.5f, 0.05f);
    c.ExecuteDisbalanced(999, true, false);
    Frames(5);
    c.ExecuteDisbalanced(10, true, true);  // the ignore flag passes the protection
    // The lock is now 0.5 s from this point, so a weaker stagger that gets through replaces a
    // longer one instead of waiting for it.
    EXPECT_NEAR(FramesWhileLocked(c) * kStep, 0.5f, 0.05f);
}

// The roll froze stamina and would thaw it at its own end, which a stagger prevents, so the
// stagger has to do the thawing. The lock then lasts the stagger's 25 frames or so, not the 61
// steps the roll had left.
TEST_F(Defence, AStaggerStopsARollAndThawsItsStamina) {
    Duellist& c = Spawn("Roller");
    c.ExecuteRoll(0, 0);
    Frames(5);
    c.ExecuteDisbalanced(10, true, false);
    EXPECT_FALSE(c.StatComponent.Stamina().Frozen());
    EXPECT_NEAR(FramesWhileLocked(c) * kStep, 0.5f, 0.05f);
}

TEST_F(Defence, AStaggerLowersARaisedShield) {
    Duellist& c = Spawn("Blocker");
    RaiseShield(c, 0.5f, 10);
    // This frame lets the blocking regeneration rate take effect.
    Frames(1);
    c.ExecuteDisbalanced(20, true, false);
    EXPECT_FALSE(c.InfoComponent.ShieldBlock);
    // The flag falls at once, but the rate still has its old value until the next frame.
    EXPECT_EQ(c.StatComponent.Stamina().RegenValue(), 5);
    Frames(1);
    EXPECT_EQ(c.StatComponent.Stamina().RegenValue(), ControllableCharacter::kFreeStaminaRegen);
}

TEST_F(Defence, AWallBreakLocksForItsTime) {
    Duellist& c = Spawn("Swordsman");
    c.WallBreak();
    EXPECT_TRUE(c.StatComponent.Stamina().Frozen());
    EXPECT_NEAR(FramesWhileLocked(c) * kStep, 0.5f, 0.05f);
    EXPECT_FALSE(c.StatComponent.Stamina().Frozen());
    // The protection flag makes the second break do nothing, not even lock events for one frame.
    c.wallBreakProtected = true;
    c.WallBreak();
    EXPECT_FALSE(c.InfoComponent.CurrentlyEventsLocked);
}

// --- falling ---

class Falling : public Defence {
protected:
    // A platform `height` high whose edge is half a unit ahead of the character.
    Duellist& OnLedge(float height) {
        // The box is 1 high and centred half a unit below `height`, so its top lies exactly at
        // `height`. It is 4 deep around z = -1.5 and therefore ends at z = 0.5.
        engine::SceneObject& ledge = engine.CreateObject("Ledge");
        ledge.transform().SetPosition({0, height - 0.5f, -1.5f});
        ledge.AddComponent<engine::BoxCollider>()->SetSize({4, 1, 4});
        Duellist& c = Spawn("Walker", {0, height + 0.1f, 0});
        // The character starts 0.1 above the platform and needs a few frames to settle before it
        // walks.
        Frames(10);
        return c;
    }
    // Walks forward until the character has landed and recovered; the frames from the
    // landing to its recovery.
    int WalkOff(Duellist& c) {
        int recovering = 0;
        // Before the fall nothing is locked, so the lock alone cannot end the loop; it also waits
        // for a recorded landing. The limit of 400 frames is 8 s.
        for (int i = 0; i < 400 && (c.falls.empty() || c.InfoComponent.CurrentlyEventsLocked);
             ++i) {
            c.SetMovementDeltas(1, 0);
            Frames(1);
            if (!c.falls.empty()) ++recovering;
        }
        return recovering;
    }
};

TEST_F(Falling, ACharacterThatWalksOffALedgeLandsOnceAndIsHurtByTheHeight) {
    struct Case {
        float height;
        bool hard;
    } cases[] = {{3, false}, {6, true}, {12, true}};
    // Starting values that the first case must beat: each higher ledge has to give a longer time
    // and less HP than the one before.
    double lastTime = 0;
    int lastHp = 101;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        Duellist& c = OnLedge(k.height);
        const int recovering = WalkOff(c);
        ASSERT_EQ(c.falls.size(), 1u);
        const double t = c.falls.front();
        EXPECT_EQ(t < 0.25, !k.hard);
        EXPECT_NEAR(recovering * kStep, k.hard ? 2.2f : 0.7f, 0.05f);
        EXPECT_GT(t, lastTime);
        // The loss is a hundred times the recorded time divided by 3, cut to a whole number: a
        // time of 0.5 gives 16.67, so 16 HP are lost and 84 remain.
        EXPECT_EQ(c.StatComponent.Hp().Current(), 100 - static_cast<int>(100 * t / 3));
        EXPECT_LT(c.StatComponent.Hp().Current(), lastHp);
        EXPECT_TRUE(c.MovementComponent->IsGround());
        EXPECT_NEAR(c.BodyRoot()->position().y, 0.08f, 0.1f);  // on the floor below
        EXPECT_FALSE(c.InfoComponent.CurrentlyEventsLocked);
        lastTime = t;
        lastHp = c.StatComponent.Hp().Current();
        manager->RemoveControlledEntity("Walker");
        // Each case builds its own ledge under the same name, so the old one is destroyed and a
        // frame passes before the next is made.
        engine::Destroy(engine.Find("Ledge"));
        Frames(1);
    }
}

TEST_F(Falling, AStaggerInTheAirDoesNotStartASecondFall) {
    Duellist& c = OnLedge(8);
    // Events lock when the fall begins, which is the moment to stagger. The stagger's own end, 0.5
    // s later, must not make the same drop count as a new fall.
    while (c.InfoComponent.CurrentlyEventsLocked == false) {
        c.SetMovementDeltas(1, 0);
        Frames(1);
    }
    c.ExecuteDisbalanced(10, true, false);
    WalkOff(c);
    EXPECT_EQ(c.falls.size(), 1u);
}

}  // namespace
}  // namespace tharnvale::testing
