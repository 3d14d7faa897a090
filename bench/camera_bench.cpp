// One physics step of the camera rig with its lock-on wedge while 50 lock colliders move
// through it (in and out of the wedge, so trigger pairs begin and end), free and locked.
// The step may take 200 us at 100 times real time; the rig's share should stay under a
// tenth of that. The bodies' own movement is a plain position write, so the time is the
// rig's state, the candidates' pruning and validation, and the wedge's trigger pairs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "game/camera_input/camera_processor.h"

namespace {

using namespace tharnvale;

void BM_CameraRigPhysicsStep(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const bool withRig = state.range(0) >= 0;
    const bool locked = state.range(0) > 0;
    engine::EngineOptions options;
    options.fixedDeltaTime = 0.02f;
    engine::Engine engine(options);
    engine::SceneObject& floor = engine.CreateObject("Floor");
    floor.SetLayer(17);
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
    engine::SceneObject& body = engine.CreateObject("Body");
    body.transform().SetPosition({0, 0, 3.5f});
    CameraProccesor* camera = nullptr;
    if (withRig) {
        camera = engine.CreateObject("CameraProccesor").AddComponent<CameraProccesor>();
        camera->EnterGameState();
        camera->CameraTransform().SetPosition({0, 1.65f, 0});
        camera->SetTargetForFollow(&body.transform(), true);
    }

    std::vector<engine::SceneObject*> targets;
    for (int i = 0; i < 50; ++i) {
        engine::SceneObject& t = engine.CreateObject("Target");
        t.SetLayer(CameraProccesor::kLockColliderLayer);
        auto* sphere = t.AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.5f);
        sphere->SetIsTrigger(true);
        targets.push_back(&t);
    }
    auto place = [&](int frame) {
        for (int i = 0; i < 50; ++i) {
            // Each target sweeps across the wedge and out of it on its own phase.
            const float phase = static_cast<float>(frame) * 0.04f + static_cast<float>(i);
            targets[i]->transform().SetPosition(
                {std::sin(phase) * 24.0f, 1.3f, 4.0f + static_cast<float>(i % 10) * 1.5f});
        }
    };
    place(0);
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    int frame = 0;
    for (auto _ : state) {
        place(++frame);
        if (camera && locked != camera->targetLocked()) camera->TryTargetLock();
        engine.Frame(0.02f);  // one physics step: the rig, then the wedge's trigger pairs
    }
    engine::Log::SetStderr(true);
}

// rig -1: the same targets and frames without a rig, so the rig's share is the difference;
// 0: the rig free; 1: the rig locked on one of the targets.
BENCHMARK(BM_CameraRigPhysicsStep)
    ->ArgName("rig")
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
