#pragma once
// An engine over the game's assets with a floor, the balance values the movement reads, and
// bodies made of a capsule controller and an animator playing a move-set controller.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale::testing {

inline constexpr float kStep = 0.02f;

// The code defaults of the balance values, with the sample data's fall threshold.
inline void SetBalanceDefaults() {
    static const std::array<float, 3> speeds = {1.45f, 4.0f, 5.6f};
    CharacterStaticInfo::Base_Move_Speed = speeds;
    CharacterStaticInfo::Base_Rotate_Speed = 10.0f;
    CharacterStaticInfo::Average_Velocity = -6.0f;
    CharacterStaticInfo::SprintStaminaCost = 1;
    CharacterStaticInfo::SprintStaminaTick = 0.1f;
    CharacterStaticInfo::ParryStartTime = 0.25f;
    CharacterStaticInfo::ParryEndTime = 0.6f;
    CharacterStaticInfo::Rolling_Time = 1.3f;
    CharacterStaticInfo::Dodge_Time = 0.9f;
}

class CharacterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        SetBalanceDefaults();
        engine::SceneObject& floor = engine.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    }
    void TearDown() override { engine::Log::SetStderr(true); }

    // A body standing at `position`: controller of height 2.3 centred at 1.15 and, on the
    // same object, an animator playing `controller` (none when empty).
    engine::SceneObject& MakeBody(const std::string& name, engine::Vector3 position,
                                  const std::string& controller = "Unarmed") {
        engine::SceneObject& body = engine.CreateObject(name);
        body.transform().SetPosition(position);
        auto* cc = body.AddComponent<engine::CharacterController>();
        cc->SetHeight(2.3f);
        cc->SetCenter({0, 1.15f, 0});
        cc->SetRadius(0.35f);
        if (!controller.empty()) {
            auto* animator = body.AddComponent<engine::Animator>();
            EXPECT_TRUE(animator->SetRuntimeAnimatorController(controller)) << controller;
        }
        return body;
    }
    engine::SceneObject& MakeNavigator(float yaw = 0.0f) {
        engine::SceneObject& nav = engine.CreateObject("Navigator");
        nav.transform().SetEulerAngles({0, yaw, 0});
        return nav;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }

    engine::Engine engine{engine::EngineOptions{}};
    engine::LogCapture log;
};

}  // namespace tharnvale::testing
