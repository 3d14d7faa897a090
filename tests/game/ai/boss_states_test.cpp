/*
 * Drives the boss states one decision at a time and checks what they ask of a fake host and agent.
 * A test puts a target at a squared distance, calls Execute and reads the recorded casts, strikes,
 * rolls and speeds. Time passes only as the states read the clock, since no engine frame runs, so
 * a count of Execute calls times the frame or step length gives a duration. The host and agent are
 * shared by the states made in one test, so loops clear the records before each new state.
 */
#include <memory>
#include <vector>

#include "brain_fixture.h"
#include "game/ai/states/boss_states.h"

namespace tharnvale {
namespace {

using testing::Axes;
using testing::BrainTest;
using testing::FakeHost;
using testing::FakeNavigator;

class Bosses : public BrainTest {
protected:
    Bosses() : host(engine) {
        // Compared with the squared distance: 6 is about 2.45 units, and a target at 5 is struck.
        host._distanceAttack = 6;
        host.Move_Speed = {1.5f, 4};
        host.hitCounter = 2;
        host._timeRestoreHitCounter = 1.5f;
    }
    // Each call puts a new object in the engine and points the fixture's target at it; earlier
    // states keep tracking their own. Tests that move the target afterwards use PutAt on this
    // pointer.
    template <class S>
    std::unique_ptr<S> Make(float d) {
        auto s = std::make_unique<S>(agent, host);
        target = &TargetAt(d);
        s->TrackTransform(target);
        return s;
    }
    // Frames until `done` holds, at most `limit`; -1 when it never does.
    template <class F>
    int FramesUntil(AIstate& s, F done, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            s.Execute();
            if (done()) return i;
        }
        return -1;
    }

    int destroyed = 0;
    FakeNavigator agent{&destroyed};
    FakeHost host;
    engine::Transform* target = nullptr;
};

TEST(BossRanges, ExcludeBothEnds) {
    const BossRange r{15, 45};
    const struct {
        float d;
        bool holds;
    } cases[] = {{15, false}, {15.01f, true}, {44.99f, true}, {45, false}, {0, false}};
    for (const auto& c : cases) EXPECT_EQ(r.Holds(c.d), c.holds) << c.d;
}

// One frame at squared distance d: the specials cast, the strikes asked, the agent's speed.
struct Contact {
    float d;
    std::vector<int> specials;
    int strikes;
    float speed;  // -1: not steered
};

TEST_F(Bosses, BlackKnightByDistanceWithBothSpecialsReady) {
    const Contact cases[] = {
        {100, {}, 0, 4},    // far: runs
        {99, {}, 0, 1.5f},  // out of dash range, out of attack distance: walks
        {40, {}, 0, 1.5f},  // the dash range excludes its ends
        {39, {0}, 0, -1},   {15.5f, {0}, 0, -1}, {14.9f, {}, 0, 1.5f},
        {5, {}, 1, -1},  // the bash range excludes its ends; the strike is asked
        {4.9f, {1}, 1, -1}, {2, {}, 1, -1},
    };
    for (const Contact& c : cases) {
        SCOPED_TRACE(c.d);
        host.specialsCast.clear();
        host.attacks = 0;
        // The fake agent clamps speeds at zero, so -1 is left standing only when the knight never
        // set a speed.
        agent.speed = -1;
        auto knight = Make<AIState_BossBlackKnight>(c.d);
        knight->Execute();
        EXPECT_EQ(host.specialsCast, c.specials);
        EXPECT_EQ(host.attacks, c.strikes);
        EXPECT_FLOAT_EQ(agent.speed, c.speed);
    }
}

TEST_F(Bosses, BlackKnightClocksRunOnePhysicsStepAFrameAtEitherFrameRate) {
    for (const float frame : {1.0f / 60, 1.0f / 30}) {
        SCOPED_TRACE(frame);
        SetClock(frame);
        host.specialsCast.clear();
        auto knight = Make<AIState_BossBlackKnight>(30);
        knight->Execute();
        ASSERT_EQ(host.specialsCast, std::vector<int>{0});
        EXPECT_EQ(knight->latest_Dash_Cooldwn, 0);
        // 5 s of physics steps of 0.02 s, one a frame, also while an action runs.
        host.locked = true;
        // These 248 frames and the unlocked one after them are 249 steps of 0.02 s, 4.98 s, just
        // short of the 5 s cooldown. Were the clock held while locked, the second dash would come
        // far later than the bound below.
        for (int i = 0; i < 248; ++i) knight->Execute();
        host.locked = false;
        knight->Execute();  // 4.98 s
        EXPECT_EQ(host.specialsCast.size(), 1u);
        // The 250th step reaches 5 s; the slack of up to 3 frames takes in the rounding of many
        // small sums.
        const int more = FramesUntil(*knight, [&] { return host.specialsCast.size() == 2; });
        EXPECT_GE(more, 1);
        EXPECT_LE(more, 3);
    }
}

TEST_F(Bosses, BlackKnightRollsBackThenDashesAndWaitsByItsHP) {
    struct Case {
        int hp;
        float wait;
    };
    // Half the maximum of 100 belongs to the short wait: 50 gives 3 as 40 does, 60 gives 6.
    for (const Case c : {Case{40, 3}, Case{60, 6}, Case{50, 3}}) {
        SCOPED_TRACE(c.hp);
        host.hp = c.hp;
        host.rolls.clear();
        host.specialsCast.clear();
        host.hitCounter = 0;  // no strike left: the knight rolls back
        auto knight = Make<AIState_BossBlackKnight>(10);
        // Raised so that 10 counts as attack distance, while it stays below the dash range that
        // starts at about 15. The dash that follows can then come only from the pending flag set
        // by the roll.
        host._distanceAttack = 12;
        knight->latest_Bash_Cooldwn = 0;
        knight->Execute();
        ASSERT_EQ(host.rolls, (std::vector<Axes>{Axes{-1, 0}}));
        EXPECT_TRUE(knight->prikonytsya);
        knight->Execute();  // the next close contact is the dash
        EXPECT_EQ(host.specialsCast, std::vector<int>{0});
        EXPECT_FALSE(knight->prikonytsya);
        EXPECT_EQ(knight->timePrikola, c.wait);
        host._distanceAttack = 6;
    }
}

TEST_F(Bosses, BlackKnightLowersItsShieldForASpecialAndRaisesItAgainAfter) {
    host.shield = true;
    host.hitCounter = 0;
    auto knight = Make<AIState_BossBlackKnight>(3);
    knight->timePrikola = 10;  // no roll back
    knight->Execute();         // the bash
    EXPECT_EQ(host.specialsCast, std::vector<int>{1});
    // Both entries come from one Execute: the shield goes down for the bash and up again in the
    // same frame.
    EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
    EXPECT_FLOAT_EQ(knight->closeRangeBlock, 2);
}

TEST_F(Bosses, DuellistKeepsItsWeaponUntilTheSwapLockOutEnds) {
    for (const float frame : {1.0f / 60, 1.0f / 30}) {
        SCOPED_TRACE(frame);
        SetClock(frame);
        host.weapons.clear();
        host.hitCounter = 0;
        auto duellist = Make<AIState_BossFaith>(120);
        duellist->Execute();
        ASSERT_EQ(host.weapons, (std::vector<std::pair<std::uint32_t, int>>{{22, 10}}));
        EXPECT_TRUE(duellist->_bow);
        PutAt(*target, 50);
        // Frame time is what counts here, unlike the knight's cooldowns: 60 frames at 1/60 s, 30
        // at 1/30 s. A clock of 0.02 s steps would need 50 frames at both rates and miss the
        // tolerance of 1.5 frames.
        const int frames = FramesUntil(*duellist, [&] { return host.weapons.size() == 2; });
        // One second of frame time, counted from the swap.
        EXPECT_NEAR(frames * frame, 1.0f, frame * 1.5f);
        EXPECT_EQ(host.weapons.back(), (std::pair<std::uint32_t, int>{78596, 0}));
        EXPECT_FALSE(duellist->_bow);
    }
}

TEST_F(Bosses, DuellistByDistance) {
    // Wide enough to hold both 17 and 20: at 17 the dash replaces the strike, at 20 only the
    // strike is left, while at 4 the bash and the strike are asked in one frame.
    host._distanceAttack = 25;
    const Contact cases[] = {
        {17, {0}, 0, -1},  // dash
        {20, {}, 1, -1},   // the dash range excludes its ends; in attack distance it strikes
        {14.9f, {}, 1, -1}, {4, {1}, 1, -1},  // bash and strike
        {30, {}, 0, 4},                       // hits left: runs in
        {150, {}, 1, 1.5f},                   // far: shoots and advances
    };
    for (const Contact& c : cases) {
        SCOPED_TRACE(c.d);
        host.specialsCast.clear();
        host.attacks = 0;
        agent.speed = -1;
        auto duellist = Make<AIState_BossFaith>(c.d);
        duellist->timerEvade = 1;  // no roll
        duellist->Execute();
        EXPECT_EQ(host.specialsCast, c.specials);
        EXPECT_EQ(host.attacks, c.strikes);
        EXPECT_FLOAT_EQ(agent.speed, c.speed);
    }
}

TEST_F(Bosses, DuellistRollsEveryEvadeIntervalInAttackDistance) {
    auto duellist = Make<AIState_BossFaith>(3);
    // The clock counts up from a cast, so 0 puts the bash, otherwise in range at 3, on cooldown.
    duellist->latest_Bash_Cooldwn = 0;
    duellist->Execute();
    ASSERT_EQ(host.rolls.size(), 1u);
    EXPECT_EQ(host.rolls[0].forward, 1);  // hits left: forward
    // 2.48 s is 148.8 frames of 1/60 s, so 147 to 150 frames pass.
    const int frames = FramesUntil(*duellist, [&] { return host.rolls.size() == 2; });
    EXPECT_NEAR(frames / 60.0f, 2.48f, 2.0f / 60);
}

TEST_F(Bosses, DuellistShootingFarAdvancesOnlyWhenTheShotIsTaken) {
    host.hitCounter = 0;
    auto duellist = Make<AIState_BossFaith>(150);
    agent.speed = -1;
    duellist->Execute();
    EXPECT_EQ(agent.speed, -1);
    EXPECT_EQ(host.attacks, 0);
}

TEST_F(Bosses, SecondStageClosesTheDistanceByRange) {
    host._distanceAttack = 4;
    const Contact cases[] = {
        {10, {}, 0, 1.5f}, {15.5f, {1}, 0, -1}, {44, {1}, 0, -1}, {45, {}, 0, 4},
        {60, {0}, 0, -1},  {80, {}, 0, 4},      {100, {}, 0, 4},
    };
    // The rows' strike counts are not compared in this test, only the specials and the speed.
    for (const Contact& c : cases) {
        SCOPED_TRACE(c.d);
        host.specialsCast.clear();
        agent.speed = -1;
        auto stage = Make<AIState_BossF_SecondStage>(c.d);
        stage->Execute();
        EXPECT_EQ(host.specialsCast, c.specials);
        EXPECT_FLOAT_EQ(agent.speed, c.speed);
    }
    // The last stage walks where the second runs.
    auto third = Make<AIState_BossF_ThirdStage>(100);
    third->Execute();
    EXPECT_FLOAT_EQ(agent.speed, 1.5f);
}

TEST_F(Bosses, StagesOpenWithTheirSpecial) {
    auto first = Make<AIState_BossF_FirstStage>(50);
    auto second = Make<AIState_BossF_SecondStage>(50);
    auto third = Make<AIState_BossF_ThirdStage>(50);
    for (AIstate* s : {static_cast<AIstate*>(first.get()), static_cast<AIstate*>(second.get()),
                       static_cast<AIstate*>(third.get())}) {
        // Cleared so that each stage has to lock its own target; the three states track three
        // different objects.
        host.lockTarget = nullptr;
        s->Activate();
        EXPECT_EQ(host.lockTarget, s->target());
    }
    EXPECT_EQ(host.specialsCast, (std::vector<int>{0, 2, 3}));
}

TEST_F(Bosses, SecondStageOpensContactWithAttackThreeThenPausesBetweenStrikes) {
    for (const float frame : {1.0f / 60, 1.0f / 30}) {
        SCOPED_TRACE(frame);
        SetClock(frame);
        host.numberedAttacks.clear();
        auto stage = Make<AIState_BossF_SecondStage>(2);
        stage->Execute();
        EXPECT_EQ(host.numberedAttacks, std::vector<int>{3});
        stage->Execute();
        ASSERT_EQ(host.numberedAttacks.size(), 2u);
        EXPECT_TRUE(host.numberedAttacks[1] == 0 || host.numberedAttacks[1] == 1);
        // The pause takes its length from the host's _timeRestoreHitCounter, 1.5 in this fixture.
        EXPECT_FLOAT_EQ(stage->penetrationTime, 1.5f);
        // The pause sidesteps, following the target, for the combo refill time.
        agent.destinations = 0;
        const int frames = FramesUntil(*stage, [&] { return host.numberedAttacks.size() == 3; });
        EXPECT_NEAR(frames * frame, 1.5f, frame * 2.5f);
        EXPECT_EQ(host.direct, (Axes{0, stage->lastSign}));
        // Each frame of the pause sets a destination and the frame of the next strike does not:
        // with 90 frames counted, 89 destinations.
        EXPECT_EQ(agent.destinations, frames - 1);
        for (int n : host.numberedAttacks) EXPECT_NE(n, 2);
    }
}

TEST_F(Bosses, ThirdStagePausesWithoutFollowing) {
    auto stage = Make<AIState_BossF_ThirdStage>(2);
    stage->Execute();
    agent.destinations = 0;
    // The first strike started the pause at once, so this frame adds neither a strike nor a
    // destination.
    stage->Execute();
    EXPECT_EQ(host.numberedAttacks.size(), 1u);  // no opening attack 3 here
    EXPECT_EQ(agent.destinations, 0);
}

TEST_F(Bosses, WithoutATargetEveryBossStandsStill) {
    std::vector<std::unique_ptr<AIstate>> bosses;
    bosses.push_back(std::make_unique<AIState_BossBlackKnight>(agent, host));
    bosses.push_back(std::make_unique<AIState_BossFaith>(agent, host));
    bosses.push_back(std::make_unique<AIState_BossF_FirstStage>(agent, host));
    bosses.push_back(std::make_unique<AIState_BossF_SecondStage>(agent, host));
    bosses.push_back(std::make_unique<AIState_BossF_ThirdStage>(agent, host));
    engine::SceneObject& gone = engine.CreateObject("gone");
    for (auto& b : bosses) {
        b->TrackTransform(&gone.transform());
    }
    // Destroyed only after all five track it, so they hold a target that has gone rather than none
    // at all.
    engine.DestroyImmediate(&gone);
    for (auto& b : bosses) {
        // Non-zero beforehand, so the zeros have to come from the boss's own call.
        host.deltas = {1, 1};
        b->Activate();
        b->Execute();
        EXPECT_EQ(host.deltas, (Axes{0, 0}));
    }
    EXPECT_EQ(host.specials, 0);
    EXPECT_EQ(host.attacks, 0);
    EXPECT_TRUE(host.numberedAttacks.empty());
    EXPECT_EQ(host.TargetCanceled.Count(), 0u);  // no boss gives up
}

}  // namespace
}  // namespace tharnvale
