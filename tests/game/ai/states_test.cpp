#include <cmath>
#include <memory>

#include "brain_fixture.h"
#include "game/ai/states/combat_states.h"
#include "game/ai/states/peaceful_states.h"

namespace tharnvale {
namespace {

using testing::Axes;
using testing::BrainTest;
using testing::FakeHost;
using testing::FakeNavigator;

class States : public BrainTest {
protected:
    States() : host(engine) {
        host._rangeAgr = 10;
        host._distanceAttack = 3;
        host.Move_Speed = {1.5f, 4};
        host.hitCounter = 2;
    }
    template <class S>
    std::unique_ptr<S> Make() {
        return std::make_unique<S>(agent, host);
    }

    int destroyed = 0;
    FakeNavigator agent{&destroyed};
    FakeHost host;
};

// What one frame of a combat state did, for a target at squared distance d.
struct Step {
    const char* what;
    float d;
    int hits;
    bool gaveUp;
    float speed;  // the agent's speed; -1: the agent was not steered
    Axes deltas;
    int attacks;
};

[[maybe_unused]] void PrintTo(const Step& s, std::ostream* os) {
    *os << s.what << " at d " << s.d;
}

template <class S>
void RunStep(States& fixture, FakeHost& host, FakeNavigator& agent, const Step& c, S& state) {
    (void)fixture;
    int canceled = 0;
    host.TargetCanceled += engine::Action<>([&] { ++canceled; });
    host.hitCounter = c.hits;
    agent.speed = -1;
    state.Execute();
    EXPECT_EQ(canceled, c.gaveUp ? 1 : 0);
    EXPECT_FLOAT_EQ(agent.speed, c.speed);
    EXPECT_EQ(host.deltas, c.deltas);
    EXPECT_EQ(host.attacks, c.attacks);
    host.TargetCanceled.Clear();
}

TEST_F(States, SwordsmanThresholdsAreStrictSquaredDistances) {
    // G = 10^2.28 = 190.55; runs beyond G / 3 = 63.52; strikes below AD = 3.
    const float G = std::pow(10.0f, 2.28f);
    const Step cases[] = {
        {"beyond give-up", G + 0.5f, 2, true, -1, {}, 0},
        {"at give-up", G - 0.5f, 2, false, 4, {1, 0}, 0},
        {"beyond run limit", G / 3 + 0.5f, 2, false, 4, {1, 0}, 0},
        {"below run limit", G / 3 - 0.5f, 2, false, 1.5f, {0.5f, 0}, 0},
        {"at attack distance", 3.0f, 2, false, 1.5f, {0.5f, 0}, 0},
        {"inside attack distance", 2.99f, 2, false, 1.5f, {0.5f, 0}, 1},
        {"inside, no hits left", 2.99f, 0, false, 1.5f, {0.5f, 0}, 0},
    };
    for (const Step& c : cases) {
        SCOPED_TRACE(c.what);
        host.attacks = 0;
        host.deltas = {};
        host.lockTarget = nullptr;
        auto state = Make<AIState_MeleeSimpleCombator>();
        EXPECT_NEAR(state->G(), 190.55f, 0.01f);
        engine::Transform& t = TargetAt(c.d);
        state->TrackTransform(&t);
        RunStep(*this, host, agent, c, *state);
    }
}

TEST_F(States, BerserkerAndDefenderThresholds) {
    struct Case {
        const char* what;
        bool defender;
        float d;
        int hits;
        float forward;
        int attacks;
        int shield;  // last shield call: 1 up, 0 down, -1 none
    };
    // AD 3: the berserker runs beyond 3.9, walks from 3 on, strikes below.
    const Case cases[] = {
        {"berserker beyond AD x 1.3", false, 3.95f, 2, 1, 0, -1},
        {"berserker just inside AD x 1.3", false, 3.85f, 2, 0.5f, 0, -1},
        {"berserker at AD", false, 3.0f, 2, 0.5f, 0, -1},
        {"berserker inside", false, 2.99f, 2, 0.5f, 1, -1},
        {"defender outside", true, 3.0f, 2, 0.5f, 0, 1},
        {"defender strikes", true, 2.99f, 2, 0, 1, 0},
        {"defender out of hits circles", true, 2.99f, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.attacks = 0;
        host.deltas = {};
        host.blocks.clear();
        host.lockTarget = nullptr;
        host.hitCounter = c.hits;
        std::unique_ptr<AIstate> state;
        if (c.defender)
            state = Make<AIState_Defender>();
        else
            state = Make<AIState_CombaterBerserk>();
        engine::Transform& t = TargetAt(c.d);
        state->TrackTransform(&t);
        state->Execute();
        EXPECT_FLOAT_EQ(host.deltas.forward, c.forward);
        EXPECT_EQ(host.attacks, c.attacks);
        EXPECT_EQ(host.blocks.empty() ? -1 : (host.blocks.back() ? 1 : 0), c.shield);
        if (c.defender && c.hits == 0) {
            EXPECT_FLOAT_EQ(std::fabs(host.deltas.side), 0.5f);
        }
    }
}

TEST_F(States, ACombatStateWaitsWhileAnActionRuns) {
    auto state = Make<AIState_MeleeSimpleCombator>();
    engine::Transform& t = TargetAt(1000);  // beyond give-up too: not even measured
    state->TrackTransform(&t);
    host.locked = true;
    int canceled = 0;
    host.TargetCanceled += engine::Action<>([&] { ++canceled; });
    state->Execute();
    EXPECT_EQ(canceled, 0);
    EXPECT_EQ(host.deltaCalls, 0);
}

TEST_F(States, ANoneOrRemovedTargetIsNeverReadAndIsGivenUp) {
    auto state = Make<AIState_Elite_Knight>();
    int canceled = 0;
    host.TargetCanceled += engine::Action<>([&] { ++canceled; });
    state->Execute();  // none tracked
    engine::SceneObject& o = engine.CreateObject("doomed");
    state->TrackTransform(&o.transform());
    engine.DestroyImmediate(&o);
    state->Execute();  // tracked, then destroyed
    EXPECT_EQ(canceled, 2);
    EXPECT_EQ(state->target(), nullptr);
    EXPECT_EQ(host.deltaCalls, 0);
    EXPECT_EQ(agent.destinations, 0);
}

TEST_F(States, AnAttackTryNeedsTheTargetInFrontAndHitsLeft) {
    auto state = Make<AIState_MeleeSimpleCombator>();
    engine::Transform& t = TargetAt(1);
    t.SetPosition({0, 0, -1});  // behind
    state->TrackTransform(&t);
    EXPECT_FALSE(state->ShortDistanceLogic(false, true));
    EXPECT_EQ(host.deltaCalls, 0);
    EXPECT_TRUE(agent.enabled);
    EXPECT_EQ(host.lockTarget, nullptr);

    t.SetPosition({0, 0, 1});
    host.hitCounter = 0;
    host.lockTarget = &t;
    EXPECT_FALSE(state->ShortDistanceLogic(false, true));
    EXPECT_EQ(host.lockTarget, nullptr);
    EXPECT_FALSE(agent.enabled);
    EXPECT_EQ(host.attacks, 0);

    host.hitCounter = 1;
    EXPECT_TRUE(state->ShortDistanceLogic(false, true));
    EXPECT_EQ(host.lockTarget, &t);
    EXPECT_EQ(host.attacks, 1);
    EXPECT_EQ(host.deltas, (Axes{0, 0}));
    // Behind is fine when sight is ignored.
    t.SetPosition({0, 0, -1});
    EXPECT_TRUE(state->ShortDistanceLogic(true, false));
}

TEST_F(States, CastTries) {
    struct Case {
        const char* what;
        bool ignoreSee, sees;
        bool result, cast, locked;
    };
    const Case cases[] = {
        {"not in sight", false, false, false, false, false},
        {"in sight", false, true, false, true, false},
        {"sight ignored", true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = Make<AIState_MageSorc>();
        engine::Transform& t = TargetAt(10);
        state->TrackTransform(&t);
        host.casts.clear();
        host.lockTarget = c.locked ? nullptr : &t;  // a lock that the try drops or keeps
        host.seesTarget = c.sees;
        agent.enabled = true;
        EXPECT_EQ(state->CastSpell(7, c.ignoreSee), c.result);
        EXPECT_EQ(host.casts.size(), c.cast ? 1u : 0u);
        EXPECT_EQ(agent.enabled, !c.cast);
        if (c.cast) {
            EXPECT_EQ(host.lockTarget != nullptr, c.locked);
        }
    }
}

TEST_F(States, PatrolTurnsAtEachEndAndResumesItsPoint) {
    const engine::Vector3 A{0, 0, 10}, B{10, 0, 10}, C{10, 0, 0};
    host.patrolPoints = {A, B, C};
    auto patrol = Make<AIState_Patrol>();
    patrol->Activate();
    std::vector<engine::Vector3> visited{patrol->latestPoint()};
    for (int i = 0; i < 7; ++i) {
        host.Place(patrol->latestPoint());
        patrol->Execute();
        visited.push_back(patrol->latestPoint());
        EXPECT_EQ(agent.destination, patrol->latestPoint());
    }
    EXPECT_EQ(visited, (std::vector<engine::Vector3>{A, B, C, C, B, A, A, B}));
    EXPECT_EQ(host.direct, (Axes{0.5f, 0}));

    // A fight and back: still heading for B.
    host.Place({5, 0, 5});
    patrol->Activate();
    EXPECT_EQ(patrol->latestPoint(), B);
    EXPECT_EQ(agent.destination, B);

    // While an action runs it stands.
    host.locked = true;
    patrol->Execute();
    EXPECT_EQ(host.direct, (Axes{0, 0}));
}

TEST_F(States, PatrolOverOnePointKeepsIt) {
    const engine::Vector3 A{3, 0, 3};
    host.patrolPoints = {A};
    auto patrol = Make<AIState_Patrol>();
    patrol->Activate();
    host.Place(A);
    for (int i = 0; i < 4; ++i) {
        patrol->Execute();
        EXPECT_EQ(patrol->latestPoint(), A);
        EXPECT_EQ(agent.destination, A);
    }
}

TEST_F(States, ReturnHomeWalksUntilWithinThreeUnits) {
    host._spawnPoint = {0, 0, 0};
    auto home = Make<AIState_GetBack>();
    host.Place({0, 0, 2.9f});  // squared 8.41: home already
    home->Activate();
    EXPECT_TRUE(home->stay());
    EXPECT_TRUE(agent.stopped);
    home->Execute();
    EXPECT_EQ(host.direct, (Axes{0, 0}));

    host.Place({0, 0, 10});
    home->Activate();
    EXPECT_FALSE(home->stay());
    EXPECT_FALSE(agent.stopped);
    EXPECT_EQ(agent.destination, host._spawnPoint);
    home->Execute();
    EXPECT_EQ(host.direct, (Axes{0.5f, 0}));
    host.Place({0, 0, 3.01f});  // squared 9.06: not yet
    home->Execute();
    EXPECT_FALSE(home->stay());
    host.Place({0, 0, 2.99f});
    home->Execute();
    EXPECT_TRUE(home->stay());
    EXPECT_TRUE(agent.stopped);
    EXPECT_EQ(host.direct, (Axes{0, 0}));
}

// A swordsman walking at a target that stands, its body held where it is (by others in
// the way): once still for the hold's wait, with a straight path, its agent holds its place
// instead of being sent after the target every frame; the body presses on all the while. A
// move of the body or the target beyond the hold's reach sets the agent off at once, and it
// holds again only after a new wait.
TEST_F(States, ABlockedApproachHoldsItsAgentOnlyWhileBodyAndTargetStandStill) {
    struct Case {
        const char* what;
        float detour;           // the path's length over the straight way; negative: no path
        float creep;            // the body's move every frame (m)
        float targetStep;       // the target's move at the event frame (m)
        float push;             // the body's move at the event frame (m)
        bool heldBefore;        // the frame before the event
        bool heldAfter;         // the event frame
        bool heldAtEnd;         // a wait and a few frames after it
        int callsPerFrame = 1;  // a state may move twice in one frame
        float d = 20;           // squared; walking range: beyond the attack distance
        int hits = 2;
    };
    const Case cases[] = {
        {"still, straight path", 0, 0, 0, 0, true, true, true},
        {"still, the path bends round something", 1, 0, 0, 0, false, false, false},
        {"still, no path known", -1, 0, 0, 0, false, false, false},
        {"body creeping 3 mm a frame", 0, 0.003f, 0, 0, false, false, false},
        {"target steps 1 cm", 0, 0, 0.01f, 0, true, false, true},
        {"target sways 2 mm", 0, 0, 0.002f, 0, true, true, true},
        {"body pushed 1 cm", 0, 0, 0, 0.01f, true, false, true},
        {"still, moved twice a frame", 0, 0, 0, 0, true, true, true, 2},
        // Within reach with no hits left, it closes in locked on twice a frame.
        {"still, closing in locked on", 0, 0, 0, 0, false, false, false, 1, 2, 0},
    };
    const float frame = 1.0f / 60.0f;
    // The first frame only marks where the body stands; the wait counts from there.
    const int waitFrames = static_cast<int>(std::ceil(AIstate::kHoldAfter / frame));
    const int event = 2 * waitFrames + 5;
    const int end = event + waitFrames + 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Place({0, 0, 0});
        agent.stopped = false;
        host.hitCounter = c.hits;
        auto state = Make<AIState_MeleeSimpleCombator>();
        engine::Transform& t = TargetAt(c.d);
        state->TrackTransform(&t);
        bool heldEarly = false, heldBefore = false, heldAfter = false;
        int lastDestinations = 0;
        for (int f = 0; f <= end; ++f) {
            engine.time().frameCount = f;
            engine::Vector3 at = host.body().position() + engine::Vector3(0, 0, c.creep);
            if (f == event) {
                at.x += c.push;
                t.SetPosition(t.position() + engine::Vector3(c.targetStep, 0, 0));
            }
            host.Place(at);
            agent.next = at;
            const float straight = engine::Vector3::Distance(at, t.position());
            agent.remaining = c.detour < 0 ? -1 : straight + c.detour;
            const int before = agent.destinations;
            for (int call = 0; call < c.callsPerFrame; ++call) state->Execute();
            EXPECT_EQ(host.deltas, (Axes{0.5f, 0})) << "frame " << f;
            // A held agent is neither sent on nor started again; any other is sent after the
            // target at every move (twice a call while closing in).
            const int sent = agent.destinations - before;
            if (agent.stopped)
                EXPECT_EQ(sent, 0) << "frame " << f;
            else
                EXPECT_GE(sent, c.callsPerFrame) << "frame " << f;
            EXPECT_EQ(state->Holding(), agent.stopped) << "frame " << f;
            if (f == waitFrames - 2) heldEarly = agent.stopped;
            if (f == event - 1) heldBefore = agent.stopped;
            if (f == event) heldAfter = agent.stopped;
            lastDestinations = sent;
        }
        EXPECT_FALSE(heldEarly) << "held before the wait was over";
        EXPECT_EQ(heldBefore, c.heldBefore);
        EXPECT_EQ(heldAfter, c.heldAfter);
        EXPECT_EQ(agent.stopped, c.heldAtEnd);
        EXPECT_EQ(lastDestinations == 0, c.heldAtEnd);
    }
}

TEST_F(States, ShieldFighterChargesStrikesBacksOffAndCircles) {
    auto knight = Make<AIState_Elite_Knight>();
    engine::Transform& t = TargetAt(50);
    knight->TrackTransform(&t);

    host.hitCounter = 2;
    knight->Execute();  // out of reach: charge behind the shield
    EXPECT_EQ(host.deltas, (Axes{1, 0}));
    EXPECT_EQ(host.blocks.back(), true);

    PutAt(t, 2);
    knight->Execute();  // strike, shield down, then back off
    EXPECT_EQ(host.attacks, 1);
    EXPECT_EQ(host.blocks.back(), false);
    EXPECT_TRUE(knight->movingBack());

    // Out of hits inside the attack distance: it does not strike; it backs off for 2 s of
    // physics steps, one step a frame (100 frames at 0.02 s), then circles.
    host.hitCounter = 0;
    int frames = 0;
    while (knight->movingBack() && frames < 1000) {
        knight->Execute();
        EXPECT_EQ(host.deltas, (Axes{-0.5f, 0}));
        ++frames;
    }
    EXPECT_NEAR(frames, 100, 1);
    EXPECT_EQ(host.attacks, 1);
    knight->Execute();
    EXPECT_FLOAT_EQ(host.deltas.forward, 0);
    EXPECT_FLOAT_EQ(std::fabs(host.deltas.side), 0.5f);
    EXPECT_EQ(host.lockTarget, &t);

    // The budget refills: it charges again.
    host.hitCounter = 2;
    PutAt(t, 50);
    knight->Execute();
    EXPECT_EQ(host.deltas, (Axes{1, 0}));
}

TEST_F(States, RangerBacksOffOnlyInsideItsWindow) {
    host._distanceAttack = 30;
    host._rangeAgr = 18;
    auto ranger = Make<AIState_Ranger>();
    engine::Transform& t = TargetAt(10);
    ranger->TrackTransform(&t);
    struct Case {
        float d;
        int hits;
        Axes deltas;
        Axes direct;
        int attacks;
    };
    const Case cases[] = {
        {130, 0, {1, 0}, {}, 0},                                // d >= AD + 100: run
        {129.9f, 0, {0.5f, 0}, {}, 0},                          // nearer: walk
        {30, 0, {0.5f, 0}, {}, 0},                              // at AD: still walking
        {25, 2, {0, 0}, {}, 1},                                 // shoots
        {24, 0, {}, {0, 0}, 0},                                 // out of shots at AD - 6: holds
        {23.9f, 0, {-0.5f, 0}, {}, 0},                          // inside the window: steps back
        {18.1f, 0, {-0.5f, 0}, {}, 0}, {18, 0, {}, {0, 0}, 0},  // at AD - 12: holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        host.deltas = {};
        host.direct = {};
        host.attacks = 0;
        host.lockTarget = nullptr;
        host.hitCounter = c.hits;
        PutAt(t, c.d);
        ranger->Execute();
        EXPECT_EQ(host.deltas, c.deltas);
        EXPECT_EQ(host.direct, c.direct);
        EXPECT_EQ(host.attacks, c.attacks);
    }
}

struct ClockCase {
    float frame;
};

class Clocks : public States, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(Clocks, MageCastsByPhysicsStepsAndRogueRollsByFrameTime) {
    SetClock(GetParam().frame);
    host._distanceAttack = 60;
    host._rangeAgr = 14;
    auto mage = Make<AIState_MageSorc>();
    engine::Transform& t = TargetAt(10);
    mage->TrackTransform(&t);
    // Frames until the next cast, at most 2000.
    auto framesToCast = [&] {
        const size_t before = host.casts.size();
        int n = 0;
        while (host.casts.size() == before && n < 2000) {
            mage->Execute();
            ++n;
        }
        return n;
    };
    // 6 s of clock at 0.02 s a frame, whatever the frame time: spell 10 at d 10.
    EXPECT_NEAR(framesToCast(), 300, 1);
    EXPECT_EQ(host.casts.back(), 10);
    EXPECT_NEAR(framesToCast(), 300, 1);
    // At d 20 the ranged spells: 11 (its clock is above 6), then 7, whose clock is too,
    // then 7 every 3.4 s, 11 every 6 s.
    PutAt(t, 20);
    EXPECT_EQ(framesToCast(), 1);
    EXPECT_EQ(host.casts.back(), 11);
    EXPECT_EQ(framesToCast(), 1);
    EXPECT_EQ(host.casts.back(), 7);
    EXPECT_NEAR(framesToCast(), 170, 1);
    EXPECT_EQ(host.casts.back(), 7);
    // Outside every spell's range (d 1 < 2) nothing is cast, however long.
    PutAt(t, 1);
    EXPECT_EQ(framesToCast(), 2000);

    // The rogue's roll timer counts frame time: the first roll at once, the next after
    // 5.34233 s of frames.
    host._distanceAttack = 3;
    auto rogue = Make<AIState_RogueEvader>();
    rogue->TrackTransform(&t);
    PutAt(t, 2);
    host.hitCounter = 0;
    rogue->Execute();
    ASSERT_EQ(host.rolls.size(), 1u);
    EXPECT_EQ(host.rolls[0].forward, -1);
    const int frames = static_cast<int>(std::ceil(5.34233f / GetParam().frame));
    int ran = 0;
    while (host.rolls.size() == 1 && ran < 10000) {
        rogue->Execute();
        ++ran;
    }
    EXPECT_NEAR(ran, frames, 1);
    // The timers advance while an action runs, before the common start.
    host.locked = true;
    const float before = rogue->timerEvade();
    rogue->Execute();
    EXPECT_FLOAT_EQ(rogue->timerEvade(), before - GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, Clocks,
                         ::testing::Values(ClockCase{1.0f / 60}, ClockCase{1.0f / 30}));

TEST_F(States, MageSpellRangesAreExclusive) {
    host._distanceAttack = 60;
    host._rangeAgr = 14;
    struct Case {
        float d;
        int spell;  // 0: none
    };
    // The ranged pair shares its range; spell 7's shorter cooldown makes it the first cast.
    const Case cases[] = {{1.99f, 0},  {2.01f, 10}, {14.99f, 10},
                          {15.01f, 7}, {59.9f, 7},  {79.9f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        auto mage = Make<AIState_MageSorc>();
        engine::Transform& t = TargetAt(c.d);
        mage->TrackTransform(&t);
        host.casts.clear();
        for (int i = 0; i < 400; ++i) mage->Execute();  // every clock past its cooldown
        // Beyond the attack distance (79.9 > 60) the mage walks instead of casting.
        EXPECT_EQ(host.casts.empty() ? 0 : host.casts.front(), c.spell);
    }
}

TEST_F(States, LericGivesItsNpcASecondLife) {
    EXPECT_FALSE(host.SecondLife);
    auto state = Make<AIState_Leric>();
    EXPECT_TRUE(host.SecondLife);
}

}  // namespace
}  // namespace tharnvale
