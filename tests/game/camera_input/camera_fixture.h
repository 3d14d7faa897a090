#pragma once
// An engine at 0.02 s physics steps (one per frame) with the camera's rig built, a followed
// body and helpers for lock-on candidates and level geometry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "game/camera_input/camera_processor.h"

namespace tharnvale::testing {

inline constexpr float kStep = 0.02f;

class CameraFixture : public ::testing::Test {
protected:
    CameraFixture() {
        engine::Log::SetStderr(false);
        engine::SceneObject& rig = engine.CreateObject("CameraProccesor");
        camera = rig.AddComponent<CameraProccesor>();
        camera->SetOnReady([this] { ++reports; });
        camera->EnterGameState();
        reports = 0;
    }
    ~CameraFixture() override { engine::Log::SetStderr(true); }

    // The body at `position` facing `yaw`, followed by a free camera whose rig starts right
    // behind it (boom 3.5, level) at `pitch`.
    engine::SceneObject& Follow(engine::Vector3 position = {0, 0, 3.5f}, float yaw = 0.0f,
                                float pitch = 0.0f) {
        body = &engine.CreateObject("Body");
        body->transform().SetPosition(position);
        body->transform().SetEulerAngles({0, yaw, 0});
        const engine::Quaternion rotation = engine::Quaternion::Euler(pitch, 0, 0);
        camera->CameraTransform().SetPosition(position + engine::Vector3(0, 1.65f, 0) +
                                              rotation * engine::Vector3(0, 0, -3.5f));
        camera->CameraTransform().SetRotation(rotation);
        camera->SetTargetForFollow(&body->transform(), true);
        return *body;
    }
    // A lock collider (a trigger sphere on the lock colliders' layer) on its own object.
    engine::SceneObject& Candidate(const std::string& name, engine::Vector3 position,
                                   int layer = CameraProccesor::kLockColliderLayer) {
        engine::SceneObject& o = engine.CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(position);
        auto* sphere = o.AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.5f);
        sphere->SetIsTrigger(true);
        return o;
    }
    engine::SceneObject& Wall(engine::Vector3 position, engine::Vector3 size, int layer) {
        engine::SceneObject& o = engine.CreateObject("Wall");
        o.SetLayer(layer);
        o.transform().SetPosition(position);
        o.AddComponent<engine::BoxCollider>()->SetSize(size);
        return o;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }
    template <class State>
    State* StateAs() {
        return dynamic_cast<State*>(camera->cameraState());
    }

    engine::Engine engine{engine::EngineOptions{}};
    engine::LogCapture log;
    CameraProccesor* camera = nullptr;
    engine::SceneObject* body = nullptr;
    int reports = 0;
};

}  // namespace tharnvale::testing
