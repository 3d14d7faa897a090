#pragma once
// An engine with colliders made in code, and a small level to walk on.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"

namespace engine::testing {

inline constexpr float kStep = 0.02f;

// Runs a callback in every FixedUpdate, like the game's movement code does.
class FixedDriver : public Component {
public:
    std::function<void()> onFixedUpdate;

protected:
    void FixedUpdate() override {
        if (onFixedUpdate) onFixedUpdate();
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { Log::SetStderr(false); }
    ~PhysicsTest() override { Log::SetStderr(true); }

    BoxCollider& AddBox(const std::string& name, const Vector3& center, const Vector3& size,
                        const Quaternion& rotation = Quaternion::identity()) {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPositionAndRotation(center, rotation);
        auto* box = o.AddComponent<BoxCollider>();
        box->SetSize(size);
        return *box;
    }
    SphereCollider& AddSphere(const std::string& name, const Vector3& center, float radius) {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition(center);
        auto* sphere = o.AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        return *sphere;
    }
    // A quad (two triangles) through four corners given in order round its edge.
    MeshCollider& AddQuad(const std::string& name, const Vector3& a, const Vector3& b,
                          const Vector3& c, const Vector3& d) {
        SceneObject& o = engine.CreateObject(name);
        auto* mesh = o.AddComponent<MeshCollider>();
        mesh->SetMesh({a, b, c, d}, {0, 1, 2, 0, 2, 3});
        return *mesh;
    }
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.Frame(kStep);
    }

    Engine engine;
    LogCapture log;
};

// Floor top at y = 0, with, well apart from one another:
//  - a thin wall across +x at x = kWallX, for z in [-10, 10], 3 high;
//  - a low step (kStepHeight) for x in [-2, 2], z in [10, 14], and next to it a block too
//    tall to step onto for x in [-8, -4], same z;
//  - a walkable ramp (20 degrees) rising towards -z from z = -12 for x in [-2, 2], and a
//    steep one (60 degrees) for x in [-8, -4], both triangle meshes;
//  - a platform 2 high for x in [10, 16], z in [-3, 3], with its edge at x = 10.
class LevelTest : public PhysicsTest {
protected:
    static constexpr float kWallX = 3.0f;
    static constexpr float kWallThickness = 0.05f;
    static constexpr float kStepHeight = 0.25f;
    static constexpr float kBlockHeight = 0.6f;
    static constexpr float kRampDegrees = 20.0f;
    static constexpr float kSteepDegrees = 60.0f;
    static constexpr float kPlatformHeight = 2.0f;
    static constexpr float kPlatformEdgeX = 10.0f;

    LevelTest() {
        floor = &AddBox("Floor", {0, -0.5f, 0}, {60, 1, 60});
        floor->SetWalkable(true);
        wall = &AddBox("Wall", {kWallX, 1.5f, 0}, {kWallThickness, 3, 20});
        step = &AddBox("Step", {0, kStepHeight / 2, 12}, {4, kStepHeight, 4});
        block = &AddBox("Block", {-6, kBlockHeight / 2, 12}, {4, kBlockHeight, 4});
        const float rise = 8.0f * Mathf::Tan(kRampDegrees * Mathf::Deg2Rad);
        ramp = &AddQuad("Ramp", {-2, 0, -12}, {2, 0, -12}, {2, rise, -20}, {-2, rise, -20});
        const float steepRise = 8.0f * Mathf::Tan(kSteepDegrees * Mathf::Deg2Rad);
        steep = &AddQuad("Steep", {-8, 0, -12}, {-4, 0, -12}, {-4, steepRise, -20},
                         {-8, steepRise, -20});
        platform = &AddBox("Platform", {13, kPlatformHeight / 2, 0}, {6, kPlatformHeight, 6});
    }

    BoxCollider* floor;
    BoxCollider* wall;
    BoxCollider* step;
    BoxCollider* block;
    MeshCollider* ramp;
    MeshCollider* steep;
    BoxCollider* platform;
};

}  // namespace engine::testing
