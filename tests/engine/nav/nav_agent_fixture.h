#pragma once
// An engine with the test level built, and helpers to spawn agents and run physics steps.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "nav_test_level.h"

namespace engine::testing {

inline constexpr float kStep = 0.02f;  // one frame of this length is one physics step

class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        BuildTestLevel(engine);
        ASSERT_TRUE(engine.System<Navigation>().Build());
    }
    void TearDown() override { Log::SetStderr(true); }

    NavAgent& Spawn(const Vector3& at, const char* name = "agent") {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition(at);
        auto* agent = o.AddComponent<NavAgent>();
        agent->SetRadius(0.6f);
        return *agent;
    }
    // Runs steps until `done` holds, at most `limit`; returns the steps run.
    template <class Done>
    int RunUntil(Done done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            engine.Frame(kStep);
        }
        return limit;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) engine.Frame(kStep);
    }
    static bool Arrived(const NavAgent& agent) {
        return agent.hasPath() && agent.velocity() == Vector3::zero() &&
               agent.remainingDistance() <= std::max(agent.stoppingDistance(), 0.05f);
    }

    LogCapture log;
    Engine engine;
};

}  // namespace engine::testing
