// The remaining distance is measured lazily: an agent far from the end of its path brakes
// and arrives on a cheaper bound, and the exact length is only walked where it matters.
// Whether game code asks for remainingDistance or not must never change a single step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "nav_agent_fixture.h"

namespace engine {
namespace {

using testing::BuildTestLevel;
using testing::kIsland;
using testing::kNorth;
using testing::kPlatform;
using testing::kSouth;
using testing::kStep;

struct Walk {
    const char* name;
    Vector3 destination;
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    // Called before every step with the step's number; may steer the agent.
    std::function<void(NavAgent&, int)> steer;
};

struct Sample {
    Vector3 position;
    Vector3 velocity;
    bool hasPath;
    int searches;
};

bool SameBits(const Vector3& a, const Vector3& b) {
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

// One agent walking `w` for `steps` steps in a fresh level; with `ask`, the remaining
// distance is read before and after every step, as a game that shows it would.
std::vector<Sample> RunWalk(const Walk& w, int steps, bool ask, float& lastRemaining) {
    Engine engine;
    BuildTestLevel(engine);
    EXPECT_TRUE(engine.System<Navigation>().Build());
    SceneObject& o = engine.CreateObject("agent");
    o.transform().SetPosition(kSouth);
    NavAgent& agent = *o.AddComponent<NavAgent>();
    agent.SetRadius(0.6f);
    agent.SetSpeed(w.speed);
    agent.SetAcceleration(w.acceleration);
    agent.SetStoppingDistance(w.stoppingDistance);
    agent.SetAutoBraking(w.autoBraking);
    EXPECT_TRUE(agent.SetDestination(w.destination));
    std::vector<Sample> samples;
    float seen = 0.0f;
    for (int i = 0; i < steps; ++i) {
        if (w.steer) w.steer(agent, i);
        if (ask) seen += agent.remainingDistance();
        engine.Frame(kStep);
        if (ask) {
            const float left = agent.remainingDistance();
            seen += left;
            // A step that leaves the agent within arriving distance of its end stops it there.
            if (agent.velocity() != Vector3::zero() &&
                agent.pathStatus() == NavMeshPathStatus::Complete) {
                EXPECT_GT(left, std::max(w.stoppingDistance, 0.05f)) << "step " << i;
            }
        }
        samples.push_back({agent.transform().position(), agent.velocity(), agent.hasPath(),
                           agent.pathSearches()});
    }
    EXPECT_TRUE(std::isfinite(seen));
    lastRemaining = agent.remainingDistance();
    return samples;
}

TEST(NavAgentRemainingTest, AskingForTheRemainingDistanceNeverChangesTheWalk) {
    Log::SetStderr(false);
    const Vector3 nearNorth = kNorth + Vector3(1.5f, 0, 0);
    const Walk walks[] = {
        {"to the end", kNorth, 3.5f, 8.0f, 0.0f, true, {}},
        {"stopping short", kNorth, 3.5f, 8.0f, 2.0f, true, {}},
        {"fast, braking late", kNorth, 6.0f, 2.0f, 0.0f, true, {}},
        {"no braking", kNorth, 3.5f, 8.0f, 1.0f, false, {}},
        {"no acceleration left", kNorth, 3.5f, 8.0f, 0.0f, true,
         [](NavAgent& a, int i) {
             if (i == 300) a.SetAcceleration(0.0f);
         }},
        {"up the ramp", kPlatform, 3.5f, 8.0f, 0.0f, true, {}},
        {"unreachable", kIsland, 3.5f, 8.0f, 0.0f, true, {}},
        {"a target moving every step", nearNorth, 3.5f, 8.0f, 0.5f, true,
         [&](NavAgent& a, int i) {
             a.SetDestination(nearNorth + Vector3(std::sin(i * 0.05f), 0, std::cos(i * 0.03f)));
         }},
        {"stopped and resumed", kNorth, 3.5f, 8.0f, 0.0f, true,
         [](NavAgent& a, int i) {
             if (i == 120) a.SetIsStopped(true);
             if (i == 160) a.SetIsStopped(false);
         }},
        {"pushed off its end and back", kNorth, 3.5f, 8.0f, 0.0f, true,
         [](NavAgent& a, int i) {
             if (i == 500) a.SetNextPosition(a.nextPosition() + Vector3(0.1f, 0, 0));
             if (i == 560) a.SetNextPosition(a.nextPosition() + Vector3(0.8f, 0, 0.3f));
         }},
        {"slowed down near the end", kNorth, 3.5f, 8.0f, 0.0f, true,
         [](NavAgent& a, int i) {
             if (i == 380) a.SetSpeed(1.0f);
             if (i == 420) a.SetAcceleration(30.0f);
         }},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        float quietLast = 0.0f, askedLast = 0.0f;
        const std::vector<Sample> quiet = RunWalk(w, 700, false, quietLast);
        const std::vector<Sample> asked = RunWalk(w, 700, true, askedLast);
        ASSERT_EQ(quiet.size(), asked.size());
        for (size_t i = 0; i < quiet.size(); ++i) {
            ASSERT_TRUE(SameBits(quiet[i].position, asked[i].position)) << "step " << i;
            ASSERT_TRUE(SameBits(quiet[i].velocity, asked[i].velocity)) << "step " << i;
            ASSERT_EQ(quiet[i].hasPath, asked[i].hasPath) << "step " << i;
            ASSERT_EQ(quiet[i].searches, asked[i].searches) << "step " << i;
        }
        EXPECT_EQ(quietLast, askedLast);
        // The walk went somewhere and, where it can, came to rest.
        EXPECT_FALSE(SameBits(quiet.front().position, quiet.back().position));
    }
    Log::SetStderr(true);
}

}  // namespace
}  // namespace engine
