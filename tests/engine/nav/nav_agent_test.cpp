/*
 * Drives agents over a built navigation mesh in fixed steps and checks where they end, how fast
 * they move and which way they face. Most tests spawn an agent, give it a destination and hand
 * RunUntil a lambda that both records extremes of the walk and says when the agent has arrived.
 * RunUntil asks that lambda before it runs a frame, so the lambda sees the start as well as the
 * result of the steps. The last two tests build engines of their own: one needs a very long floor,
 * the other compares two complete runs bit by bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/nav_mesh_settings.h"
#include "nav_agent_fixture.h"

namespace engine {
namespace {

using testing::kIsland;
using testing::kNorth;
using testing::kPlatform;
using testing::kSouth;
using testing::kStep;
using testing::NavAgentTest;

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsAtTheDestination) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination(kNorth + Vector3(0, 1.2f, 0)));  // projected down
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_NEAR(agent.destination().y, 0.0f, 0.15f);
    EXPECT_GT(agent.remainingDistance(), 27.5f);

    Transform& t = agent.transform();
    float crossedAt = 0;
    float fastest = 0;
    Vector3 before = t.position();
    // The lambda compares the sign of z with that of the step before, so `crossedAt` holds the x
    // at which the agent last passed the line z = 0. An x of 6 or more means that it went round
    // the wall's end and not through it.
    const int steps = RunUntil([&] {
        const Vector3 now = t.position();
        if ((before.z < 0) != (now.z < 0)) crossedAt = now.x;
        before = now;
        fastest = std::max(fastest, agent.velocity().magnitude());
        return Arrived(agent);
    });
    // About 28 units at 3.5 per second, with starting and braking.
    EXPECT_GT(steps * kStep, 28.0f / 3.5f);
    // 28 / 3.5 is 8 seconds, or 400 steps; the 1.5 seconds on top allow for speeding up and
    // braking, so the walk must end within 475 steps.
    EXPECT_LT(steps * kStep, 28.0f / 3.5f + 1.5f);
    EXPECT_GE(crossedAt, 6.0f);
    // The small relative margin covers rounding in the length of a velocity that is already at
    // full speed.
    EXPECT_LE(fastest, 3.5f * (1 + 1e-6f));
    EXPECT_EQ(agent.remainingDistance(), 0.0f);  // it stepped onto the end
    EXPECT_LT(Vector3::Distance(t.position(), agent.destination()), 1e-4f);
    EXPECT_EQ(t.position(), agent.nextPosition());
    // It faces the way it last walked, north-west, and keeps that while it stands.
    const Vector3 facing = t.forward();
    EXPECT_LT(facing.x, -0.5f);
    EXPECT_GT(facing.z, 0.2f);
    Run(20);
    EXPECT_EQ(t.forward(), facing);
    EXPECT_EQ(agent.velocity(), Vector3::zero());
    EXPECT_EQ(agent.desiredVelocity(), Vector3::zero());
}

TEST_F(NavAgentTest, StopsWithinTheStoppingDistance) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
        float atLeast;  // it does not stop much earlier than it has to
    };
    // With no stopping distance, Arrived still accepts 0.05 units. Without braking the agent
    // covers 3.5 * 0.02 = 0.07 units a step, so the first step to end within 1.0 leaves at least
    // about 0.93, above the 0.9 asked for.
    const Case cases[] = {{0.0f, true, 0.0f}, {2.0f, true, 1.6f}, {1.0f, false, 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stoppingDistance);
        NavAgent& agent = Spawn(kSouth);
        agent.SetStoppingDistance(c.stoppingDistance);
        agent.SetAutoBraking(c.autoBraking);
        ASSERT_TRUE(agent.SetDestination(kNorth));
        float slowest = 10;  // lowest speed while the path is long
        const int steps = RunUntil([&] {
            if (agent.remainingDistance() > 1.5f + c.stoppingDistance)
                slowest = std::min(slowest, agent.velocity().magnitude());
            return Arrived(agent);
        });
        // RunUntil returns its limit of 2000 when the condition never held, so a smaller count is
        // what proves the arrival.
        EXPECT_LT(steps, 2000);
        EXPECT_LE(agent.remainingDistance(), std::max(c.stoppingDistance, 0.05f));
        EXPECT_GE(agent.remainingDistance(), c.atLeast);
        Run(10);
        EXPECT_TRUE(Arrived(agent)) << "it stays stopped";
        // The agent stands close to the goal that the next case walks to, so it is removed before
        // another one is spawned.
        engine.DestroyImmediate(&agent.gameObject());
    }
}

TEST_F(NavAgentTest, ClimbsTheRampOntoThePlatform) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.SetDestination(kPlatform));
    float highest = 0;
    RunUntil([&] {
        highest = std::max(highest, agent.transform().position().y);
        return Arrived(agent);
    });
    EXPECT_NEAR(agent.transform().position().y, 1.5f, 0.15f);
    // The highest point of the whole walk is bounded, not just the last one, so an agent that
    // hopped above the ramp and came down again would fail.
    EXPECT_LT(highest, 1.5f + 0.25f);
}

TEST_F(NavAgentTest, AnUnreachableDestinationEndsAtTheNearestReachablePoint) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.SetDestination(kIsland));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial);
    EXPECT_NEAR(agent.destination().x, kIsland.x, 1e-4f);  // the island is on the mesh
    float east = -100;
    // Arrived can hold for a partial path because the remaining distance runs to the end of the
    // path, not to the destination on the island.
    const int steps = RunUntil([&] {
        east = std::max(east, agent.transform().position().x);
        return Arrived(agent);
    });
    EXPECT_LT(steps, 2000);
    // It walks to the platform's east edge, the reachable point nearest the island, and
    // stays on the platform: no jump across the gap.
    const Vector3 at = agent.transform().position();
    EXPECT_GT(at.x, 16.5f);
    // `east` is the largest x of the whole walk, so a crossing of the gap would show even if the
    // agent came back afterwards.
    EXPECT_LT(east, 18.0f);
    EXPECT_NEAR(at.y, 1.5f, 0.15f);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial);
}

TEST_F(NavAgentTest, ATargetFarFromTheMeshIsRefusedAndTheOldPathKept) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.SetDestination(kNorth));
    const Vector3 destination = agent.destination();
    // One target lies far to the side, one above the floor and one below it. After each refusal
    // the earlier destination must read back exactly equal.
    for (const Vector3 target : {Vector3(60, 0, 0), Vector3(0, 5, 0), Vector3(0, -5, -5)}) {
        EXPECT_FALSE(agent.SetDestination(target));
        EXPECT_TRUE(agent.hasPath());
        EXPECT_EQ(agent.destination(), destination);
    }
    // Finishing the walk shows that the refused calls left the path itself usable, not just the
    // values that describe it.
    RunUntil([&] { return Arrived(agent); });
    EXPECT_LT(Vector3::Distance(agent.transform().position(), destination), 1e-4f);
}

TEST_F(NavAgentTest, SpeedIsNeverNegativeAndBoundsTheVelocity) {
    NavAgent& agent = Spawn(kSouth);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity becomes 0 like the negative values and NaN do; it is not cut down to some large
    // speed.
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {nan, 0.0f},  {inf, 0.0f},
                                             {-inf, 0.0f},  {0.0f, 0.0f}, {2.5f, 2.5f}};
    for (auto [given, kept] : cases) {
        agent.SetSpeed(given);
        EXPECT_EQ(agent.speed(), kept) << given;
    }

    agent.SetSpeed(-3.0f);  // what "speed - forward offset" gives when the agent is ahead
    ASSERT_TRUE(agent.SetDestination(kNorth));
    // One second at speed 0: the agent has a path but must neither drift nor report a velocity.
    Run(50);
    EXPECT_EQ(agent.transform().position(), agent.nextPosition());
    EXPECT_LT(Vector3::Distance(agent.transform().position(), kSouth), 0.15f);
    EXPECT_EQ(agent.velocity(), Vector3::zero());

    // No new SetDestination follows, so the path given at speed 0 has to start moving the agent by
    // itself.
    agent.SetSpeed(2.0f);
    float fastest = 0;
    // These 100 steps let it get up to speed before anything is measured. All 200 steps cover at
    // most 200 * 0.02 * 2 = 8 of about 28 units, so braking at the end cannot lower the readings.
    Run(100);
    for (int i = 0; i < 100; ++i) {
        engine.Frame(kStep);
        fastest = std::max(fastest, agent.velocity().magnitude());
    }
    EXPECT_GT(fastest, 1.9f);
    EXPECT_LE(fastest, 2.0f * (1 + 1e-6f));
}

TEST_F(NavAgentTest, TurnsTowardItsMovementAtTheAngularSpeed) {
    // Facing north, sent south-east around nothing: it has to turn about 135 degrees.
    NavAgent& agent = Spawn({0, 0, -4});
    agent.SetAngularSpeed(90.0f);
    ASSERT_TRUE(agent.SetDestination({4, 0, -8}));
    Transform& t = agent.transform();
    float widest = 0;
    Quaternion before = t.rotation();
    RunUntil([&] {
        widest = std::max(widest, Quaternion::Angle(before, t.rotation()));
        before = t.rotation();
        return Arrived(agent);
    });
    // 90 degrees per second is 1.8 degrees a step, so a turn of 135 degrees takes about 75 steps,
    // less time than the walk of 5.7 units.
    EXPECT_LE(widest, 90.0f * kStep + 1e-3f);
    EXPECT_GT(widest, 90.0f * kStep - 1e-3f);  // it turned as fast as it may
    EXPECT_GT(t.forward().x, 0.5f);
    EXPECT_LT(t.forward().z, -0.5f);

    agent.SetUpdateRotation(false);
    const Quaternion kept = t.rotation();
    ASSERT_TRUE(agent.SetDestination({-4, 0, -4}));
    // 60 steps are 1.2 seconds, at most 4.2 of the 8.9 units to the new target, so the agent is
    // still walking when its velocity is read.
    Run(60);
    EXPECT_GT(agent.velocity().magnitude(), 1.0f);
    EXPECT_EQ(t.rotation(), kept);
}

TEST(NavAgentLongWay, APathLongerThanTheCrowdHoldsIsFollowedToTheEnd) {
    Log::SetStderr(false);
    Engine engine;
    // 800 units of 3.2-unit tiles: a path of some 250 polygons, walked in pieces.
    engine.CreateObject("Settings").AddComponent<NavMeshSettings>()->build.tileSize = 16;
    testing::AddBox(engine, "Strip", {400, -0.5f, 0}, {800, 1, 4});
    ASSERT_TRUE(engine.System<Navigation>().Build());
    SceneObject& o = engine.CreateObject("runner");
    o.transform().SetPosition({1, 0, 0});
    auto* agent = o.AddComponent<NavAgent>();
    agent->SetSpeed(40);
    agent->SetAcceleration(100);
    ASSERT_TRUE(agent->SetDestination({799, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_NEAR(agent->remainingDistance(), 798.0f, 0.01f);
    int steps = 0;
    // The velocity is also zero before the first frame, so the loop may take zero as the end only
    // after a step has run.
    while (steps < 2000 && !(steps > 0 && agent->velocity() == Vector3::zero())) {
        engine.Frame(kStep);
        ++steps;
    }
    Log::SetStderr(true);
    EXPECT_NEAR(o.transform().position().x, 799.0f, 1e-3f);
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    // 798 / 40 is 19.95 seconds. Reaching 40 at 100 per second squared takes 0.4 seconds, so the
    // extra second covers starting and braking but not slowing down between the pieces of the
    // path.
    EXPECT_LT(steps * kStep, 798.0f / 40 + 1);
}

// Agents crossing each other's way: the same calls and steps give the same bits.
std::vector<Vector3> CrossingRun() {
    Engine engine;
    testing::BuildTestLevel(engine);
    engine.System<Navigation>().Build();
    // Starts and goals are paired: agents 0 and 1 swap places, as do 2 and 3, and 4 and 5, so that
    // they meet on the way.
    const Vector3 starts[] = {{-6, 0, -6}, {-6, 0, 6}, {8, 0, -8},
                              {8, 0, 8},   {0, 0, -4}, {16, 1.5f, 0}};
    const Vector3 goals[] = {{-6, 0, 6}, {-6, 0, -6},   {8, 0, 8},
                             {8, 0, -8}, {16, 1.5f, 0}, {0, 0, -4}};
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = engine.CreateObject("a" + std::to_string(i));
        o.transform().SetPosition(starts[i]);
        agents.push_back(o.AddComponent<NavAgent>());
        // The values run 0 to 4 and then 0 again, so agents with different avoidance settings meet
        // each other.
        agents.back()->SetObstacleAvoidanceType(static_cast<ObstacleAvoidanceType>(i % 5));
        agents.back()->SetDestination(goals[i]);
    }
    std::vector<Vector3> trace;
    for (int step = 0; step < 600; ++step) {
        engine.Frame(kStep);
        // Sampling one step in ten gives 60 rounds of six positions, 360 in all, in the same agent
        // order in both runs.
        if (step % 10 == 0)
            for (NavAgent* a : agents) trace.push_back(a->transform().position());
    }
    return trace;
}

TEST(NavAgentDeterminism, TwoRunsGiveBitIdenticalPositions) {
    Log::SetStderr(false);
    const std::vector<Vector3> first = CrossingRun();
    const std::vector<Vector3> second = CrossingRun();
    Log::SetStderr(true);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Comparing bytes is stricter than comparing floats: 0 and -0 are equal as numbers but
        // differ here.
        ASSERT_EQ(std::memcmp(&first[i], &second[i], sizeof(Vector3)), 0) << "sample " << i;
    }
    EXPECT_NE(first.front(), first.back());
}

}  // namespace
}  // namespace engine
