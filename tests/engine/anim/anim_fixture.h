#pragma once
// An engine over the test assets with one animated object, and helpers to step it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/anim/animator.h"
#include "engine/anim/animators.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::testing {

inline EngineOptions TestAssets() {
    EngineOptions o;
    o.assetsDir = THARNVALE_TEST_DATA;
    return o;
}

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderr(false); }
    void TearDown() override { Log::SetStderr(true); }

    // The hero controller (tests/data/animators/hero.json) unless told otherwise.
    Animator& Make(const std::string& controller = "hero") {
        SceneObject& o = engine.CreateObject("Hero");
        Animator* a = o.AddComponent<Animator>();
        EXPECT_TRUE(a->SetRuntimeAnimatorController(controller)) << controller;
        return *a;
    }
    // A controller written inline, for rules that need a state machine of their own.
    Animator& MakeInline(const std::string& json) {
        std::string error;
        auto c = AnimatorController::FromJson(nlohmann::json::parse(json), "inline",
                                              "animators/inline.json", &error);
        EXPECT_TRUE(c) << error;
        SceneObject& o = engine.CreateObject("Inline");
        Animator* a = o.AddComponent<Animator>();
        a->SetRuntimeAnimatorController(c);
        return *a;
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    Engine engine{TestAssets()};
    LogCapture log;
};

inline bool IsCurrent(const Animator& a, const char* state, int layer = 0) {
    return a.GetCurrentAnimatorStateInfo(layer).IsName(state);
}

}  // namespace engine::testing
