/*
 * Drives navigation agents through their public commands on a small level and checks what they
 * report and where they end up. Each test spawns agents, gives them destinations, warps or
 * switches, and steps the engine by a fixed time until they arrive or a set number of frames has
 * passed. Results of a command are often read before the next frame, which pins down what takes
 * effect at once and what needs a step. The captured log is checked too, since refused commands
 * and a full crowd must warn without flooding it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scenes.h"
#include "engine/nav/nav_mesh_settings.h"
#include "nav_agent_fixture.h"

namespace engine {
namespace {

using testing::kIsland;
using testing::kNorth;
using testing::kSouth;
using testing::kStep;
using testing::NavAgentTest;

// The distance includes height, so the tolerance has to cover the gap between the mesh's surface
// and the level's nominal ground as well as the stopping error.
bool Near(const Vector3& a, const Vector3& b, float within = 0.15f) {
    return Vector3::Distance(a, b) <= within;
}

TEST_F(NavAgentTest, AStoppedAgentStandsAndKeepsItsPath) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.SetDestination(kNorth));
    Run(100);
    agent.SetIsStopped(true);
    // One frame passes after the stop before the position is noted; from then on position and
    // remaining distance must stay exactly equal.
    engine.Frame(kStep);
    EXPECT_EQ(agent.velocity(), Vector3::zero());
    const Vector3 at = agent.transform().position();
    const float left = agent.remainingDistance();
    Run(50);
    EXPECT_EQ(agent.transform().position(), at);
    EXPECT_TRUE(agent.isStopped());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), left);

    // No new destination is given, so arriving shows that the stop kept the old one.
    agent.SetIsStopped(false);
    RunUntil([&] { return Arrived(agent); });
    EXPECT_TRUE(Near(agent.transform().position(), kNorth));
}

TEST_F(NavAgentTest, AChaseSetEveryFrameMovesThePathInsteadOfSearching) {
    NavAgent& agent = Spawn(kSouth);
    Vector3 quarry{0, 0, -6};
    ASSERT_TRUE(agent.SetDestination(quarry));
    EXPECT_EQ(agent.pathSearches(), 1);
    for (int i = 0; i < 150; ++i) {
        // Over 150 frames the target moves 3 m, in steps small enough to be followed by adjusting
        // the path's end.
        quarry.x += 0.02f;  // a walking target, re-set every frame as a chasing state does
        ASSERT_TRUE(agent.SetDestination(quarry));
        EXPECT_FALSE(agent.pathPending());
        engine.Frame(kStep);
    }
    // The count adds up over the agent's life, so still being 1 means that none of the 150 calls
    // searched the mesh.
    EXPECT_EQ(agent.pathSearches(), 1);
    EXPECT_TRUE(Near(agent.destination(), quarry));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Complete);
    RunUntil([&] { return Arrived(agent); });
    EXPECT_TRUE(Near(agent.transform().position(), quarry));

    // A point a step from the agent but behind the wall cannot be walked to straight: the
    // mesh is searched and the path goes round through the gap.
    ASSERT_TRUE(agent.Warp({-6, 0, -0.8f}));
    ASSERT_TRUE(agent.SetDestination({-6, 0, 0.8f}));
    EXPECT_EQ(agent.pathSearches(), 2);
    // The two points are only 1.6 m apart, so a length over 20 can only come from the way round.
    EXPECT_GT(agent.remainingDistance(), 20.0f);
    // A far point is searched too.
    ASSERT_TRUE(agent.SetDestination(kNorth + Vector3(0, 0, 2)));
    EXPECT_EQ(agent.pathSearches(), 3);
}

TEST_F(NavAgentTest, WarpTeleportsOntoTheMeshAndDropsThePath) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.SetDestination(kNorth));
    Run(30);
    // The point is half a metre above the ground; the agent must land on the mesh below it.
    ASSERT_TRUE(agent.Warp({2, 0.5f, 6}));
    EXPECT_TRUE(Near(agent.transform().position(), {2, 0, 6}));
    // Read before any frame runs: Warp moves the object and the simulated agent together.
    EXPECT_EQ(agent.transform().position(), agent.nextPosition());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Invalid);
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_EQ(agent.velocity(), Vector3::zero());
    // With the path dropped, nothing may carry the agent on towards its old destination.
    Run(10);
    EXPECT_TRUE(Near(agent.transform().position(), {2, 0, 6}));

    // Nowhere near the mesh: refused, nothing moves.
    const Vector3 at = agent.transform().position();
    EXPECT_FALSE(agent.Warp({60, 0, 0}));
    EXPECT_EQ(agent.transform().position(), at);

    // Onto the island: from there the rest of the level is out of reach.
    ASSERT_TRUE(agent.Warp(kIsland));
    ASSERT_TRUE(agent.SetDestination(kSouth));
    // An unreachable destination is still accepted; the status, not the return value, tells that
    // the path falls short.
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial);
}

TEST_F(NavAgentTest, NextPositionWalksTheAgentAndJumpsWhenWallsAreInTheWay) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.SetDestination(kNorth));
    // Kept for comparison with the path left after the jump through the wall.
    const float full = agent.remainingDistance();

    // A short walk keeps the path.
    agent.SetNextPosition({-5, 0.8f, -6});
    // The height asked for is dropped in favour of the mesh's, and this holds without a frame
    // being run.
    EXPECT_TRUE(Near(agent.nextPosition(), {-5, 0, -6}));
    EXPECT_EQ(agent.transform().position(), agent.nextPosition());
    EXPECT_TRUE(agent.hasPath());

    // Through the wall: a jump, and a new (much shorter) path from the other side.
    agent.SetNextPosition({-6, 0, 3});
    EXPECT_TRUE(Near(agent.nextPosition(), {-6, 0, 3}));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LT(agent.remainingDistance(), 3.2f);
    EXPECT_LT(agent.remainingDistance(), full);
    RunUntil([&] { return Arrived(agent); });
    EXPECT_TRUE(Near(agent.transform().position(), kNorth));

    // Off the mesh: ignored.
    const Vector3 at = agent.nextPosition();
    agent.SetNextPosition({60, 0, 0});
    EXPECT_EQ(agent.nextPosition(), at);
}

TEST_F(NavAgentTest, WithoutUpdatePositionTheObjectAndTheAgentGoTheirOwnWays) {
    NavAgent& agent = Spawn(kSouth);
    agent.SetUpdatePosition(false);
    ASSERT_TRUE(agent.SetDestination(kNorth));
    Transform& t = agent.transform();
    const Vector3 start = t.position();
    Run(50);
    EXPECT_EQ(t.position(), start);
    const Vector3 simulated = agent.nextPosition();
    // The object has not moved, so this distance is covered by the simulated agent alone.
    EXPECT_GT(Vector3::Distance(simulated, start), 2.5f);

    // Other code moves the object: the agent does not follow it.
    t.SetPosition({0, 0, 8});
    engine.Frame(kStep);
    // One frame at 3.5 m a second is the most the agent may have gone, with a little for rounding;
    // following the object would take it much further.
    EXPECT_LT(Vector3::Distance(agent.nextPosition(), simulated), 3.5f * kStep + 1e-4f);
    EXPECT_EQ(t.position(), Vector3(0, 0, 8));

    // Turned back on, the object jumps to the agent.
    agent.SetUpdatePosition(true);
    // Checked before the next frame: the switch itself moves the object.
    EXPECT_EQ(t.position(), agent.nextPosition());

    // Now moving the object walks the agent there.
    t.SetPosition({0, 0, -8});
    engine.Frame(kStep);
    // The agent may walk on by one step in the same frame after taking up the object's new place,
    // so that step is allowed for.
    EXPECT_LT(Vector3::Distance(agent.nextPosition(), {0, 0.1f, -8}), 3.5f * kStep + 0.05f);
    EXPECT_EQ(t.position(), agent.nextPosition());
}

TEST_F(NavAgentTest, ADisabledAgentRefusesCommandsAndResumesWhenEnabled) {
    NavAgent& agent = Spawn(kSouth);
    ASSERT_TRUE(agent.SetDestination(kNorth));
    Run(20);
    // An agent can be off through its own switch or through its object's, and both must behave
    // alike. The plus turns each lambda into a plain function pointer, which gives the list the
    // single element type the loop needs.
    for (auto off : {+[](NavAgent& a) { a.SetEnabled(false); },
                     +[](NavAgent& a) { a.gameObject().SetActive(false); }}) {
        off(agent);
        EXPECT_FALSE(agent.isOnNavMesh());
        // Cleared each round, so the count below covers only this round's calls. The second round
        // expects its own warning, so being enabled again must let the agent warn anew.
        log.Clear();
        EXPECT_FALSE(agent.SetDestination(kSouth));
        EXPECT_FALSE(agent.SetDestination(kSouth));
        EXPECT_FALSE(agent.Warp(kSouth));
        EXPECT_EQ(log.lines().size(), 1u) << "one warning, not one per call";
        // The warning carries the name of the first command refused, though Warp is refused later
        // as well.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'agent': SetDestination ignored"));
        // Free to be moved while off.
        agent.transform().SetPosition({0, 0, -8});
        Run(5);
        EXPECT_EQ(agent.transform().position(), Vector3(0, 0, -8));
        // Both switches are turned on whichever one was off, which leaves the agent ready for the
        // next round.
        agent.SetEnabled(true);
        agent.gameObject().SetActive(true);
        ASSERT_TRUE(agent.isOnNavMesh());
        // The agent rejoins the mesh where the object was put while it was off, not where it left.
        EXPECT_TRUE(Near(agent.transform().position(), {0, 0, -8}));
        EXPECT_TRUE(agent.hasPath()) << "the destination outlives being off";
    }
    RunUntil([&] { return Arrived(agent); });
    EXPECT_TRUE(Near(agent.transform().position(), kNorth));
}

TEST_F(NavAgentTest, AnAgentPlacedFarFromTheMeshStaysOffItUntilWarped) {
    NavAgent& agent = Spawn({60, 0, 0}, "lost");
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'lost' is off the mesh"));
    EXPECT_FALSE(agent.SetDestination(kNorth));
    EXPECT_FALSE(agent.hasPath());
    // Off the mesh there is no simulated position, so the object's own is reported.
    EXPECT_EQ(agent.nextPosition(), Vector3(60, 0, 0));
    EXPECT_EQ(agent.velocity(), Vector3::zero());
    Run(5);
    EXPECT_EQ(agent.transform().position(), Vector3(60, 0, 0));

    // A failed warp must leave a lost agent where it is, still able to be warped later.
    EXPECT_FALSE(agent.Warp({70, 0, 0}));
    EXPECT_EQ(agent.transform().position(), Vector3(60, 0, 0));
    ASSERT_TRUE(agent.Warp(kSouth));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.SetDestination(kNorth));
}

TEST_F(NavAgentTest, ANewMeshPutsTheAgentsBackOnItWithTheirDestinations) {
    NavAgent& walker = Spawn(kSouth, "walker");
    // Has no destination, to show that a rebuild restores paths only to agents that had one.
    NavAgent& idle = Spawn({2, 0, -8}, "idle");
    ASSERT_TRUE(walker.SetDestination(kNorth));
    Run(40);
    // The mesh is replaced while the walker is on its way; it must reach its goal with no further
    // command.
    ASSERT_TRUE(engine.System<Navigation>().Build());
    EXPECT_TRUE(walker.isOnNavMesh());
    EXPECT_TRUE(idle.isOnNavMesh());
    EXPECT_TRUE(walker.hasPath());
    EXPECT_FALSE(idle.hasPath());
    RunUntil([&] { return Arrived(walker); });
    EXPECT_TRUE(Near(walker.transform().position(), kNorth));

    // A world without navigation geometry has no mesh: agents go off it, quietly.
    for (auto* g : engine.FindAll<NavMeshGeometry>()) g->SetEnabled(false);
    // With no geometry enabled the build reports failure, and the agents must leave the old mesh
    // rather than go on using it.
    EXPECT_FALSE(engine.System<Navigation>().Build());
    EXPECT_FALSE(walker.isOnNavMesh());
    EXPECT_FALSE(walker.SetDestination(kSouth));
}

TEST_F(NavAgentTest, AFullCrowdRefusesMoreAgents) {
    // The limit is set before the mesh is built again and before any agent is spawned, so it holds
    // for all four.
    engine.CreateObject("Settings").AddComponent<NavMeshSettings>()->maxAgents = 2;
    ASSERT_TRUE(engine.System<Navigation>().Build());
    NavAgent& a = Spawn(kSouth, "a");
    NavAgent& b = Spawn(kNorth, "b");
    NavAgent& c = Spawn({0, 0, -8}, "c");
    NavAgent& d = Spawn({0, 0, 8}, "d");
    // Places are given in the order the agents were spawned, so the first two get them.
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(b.isOnNavMesh());
    EXPECT_FALSE(c.isOnNavMesh());
    EXPECT_FALSE(d.isOnNavMesh());
    // Said once, naming the scene and the count, however many are refused.
    const std::string said = "Navigation crowd of '" + engine.scenes().activeScene() +
                             "' is full: all 2 agent places are taken, so 'c' and any more";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, said));
    const auto lines = log.lines();
    // Two agents were refused, but the second adds no line: the message already speaks for any
    // that follow.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogLine& l) {
                                return l.text.find("agent places are taken") != std::string::npos;
                            }),
              1);
    // A place that comes free goes to the next agent enabled.
    a.SetEnabled(false);
    // An agent refused earlier asks for a place when it is enabled, so it is switched off and on
    // to ask again.
    c.SetEnabled(false);
    c.SetEnabled(true);
    EXPECT_TRUE(c.isOnNavMesh());
}

TEST_F(NavAgentTest, AgentsWalkingHeadOnPassEachOther) {
    NavAgent& a = Spawn({-8, 0, -5}, "a");
    NavAgent& b = Spawn({8, 0, -5}, "b");
    ASSERT_TRUE(a.SetDestination({8, 0, -5}));
    ASSERT_TRUE(b.SetDestination({-8, 0, -5}));
    // Larger than the 16 m the two start apart, so the first sample replaces it.
    float closest = 100;
    RunUntil([&] {
        // The condition also takes the measurement, so the smallest gap is caught along the way
        // and not just at the end.
        closest = std::min(closest, Vector3::Distance(a.nextPosition(), b.nextPosition()));
        return Arrived(a) && Arrived(b);
    });
    // The radii add up to 1.2, so an overlap of up to 0.2 is tolerated while they pass.
    EXPECT_GT(closest, 1.0f) << "two radii of 0.6 never overlap much";
    EXPECT_TRUE(Near(a.nextPosition(), {8, 0, -5}));
    EXPECT_TRUE(Near(b.nextPosition(), {-8, 0, -5}));
}

// An agent holding its place, stopped or arrived, is spared the crowd's steering but stays
// in it: a walker whose straight way runs through it steers round it, and it stands.
TEST_F(NavAgentTest, AWalkerSteersRoundAnAgentHoldingItsPlace) {
    for (const bool arrived : {false, true}) {
        SCOPED_TRACE(arrived ? "arrived" : "stopped");
        // Each case gets an engine of its own, so that an agent left from the other case cannot
        // stand in the walker's way.
        Engine fresh;
        testing::BuildTestLevel(fresh);
        ASSERT_TRUE(fresh.System<Navigation>().Build());
        auto spawn = [&](const Vector3& at) -> NavAgent& {
            SceneObject& o = fresh.CreateObject("agent");
            o.transform().SetPosition(at);
            auto* agent = o.AddComponent<NavAgent>();
            agent->SetRadius(0.6f);
            return *agent;
        };
        // Midway on the straight line the walker takes from x -8 to x 8.
        NavAgent& holder = spawn({0, 0, -5});
        // An arrived agent is made by sending it to where it already stands; a stopped one has a
        // real path and is held back from it.
        if (arrived) {
            ASSERT_TRUE(holder.SetDestination({0, 0, -5}));
        } else {
            ASSERT_TRUE(holder.SetDestination(kNorth));
            holder.SetIsStopped(true);
        }
        // Lets the holder settle onto the mesh before its place is noted and the walker appears.
        fresh.Frame(kStep);
        const Vector3 stands = holder.transform().position();
        NavAgent& walker = spawn({-8, 0, -5});
        ASSERT_TRUE(walker.SetDestination({8, 0, -5}));
        float closest = 100;
        float drift = 0;
        int steps = 0;
        // The bound turns a walker that gets stuck into a failed check instead of an endless loop.
        for (; steps < 2000 && !Arrived(walker); ++steps) {
            fresh.Frame(kStep);
            closest =
                std::min(closest, Vector3::Distance(walker.nextPosition(), holder.nextPosition()));
            drift = std::max(drift, Vector3::Distance(holder.transform().position(), stands));
            ASSERT_EQ(holder.velocity(), Vector3::zero()) << "step " << steps;
        }
        EXPECT_LT(steps, 2000);
        EXPECT_GT(closest, 1.0f) << "two radii of 0.6 never overlap much";
        // The holder may be nudged slightly as the walker passes, even though its velocity must
        // read zero at every step.
        EXPECT_LT(drift, 0.2f);
        EXPECT_TRUE(Near(walker.nextPosition(), {8, 0, -5}));
    }
}

}  // namespace
}  // namespace engine
