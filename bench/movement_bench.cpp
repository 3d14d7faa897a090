// One physics step of N characters moving and animating: each body a capsule controller on a
// floor and an animator playing the "Unarmed" controller, driven by the movement component
// and the animation driver as a character drives them (ExecuteA, ExecuteB, SetMoveValues).
// Reported per character, so 50 and 500 can be compared directly.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "game/characters/animation/animator_component.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/data/static_info/character_static_info.h"

namespace {

using namespace tharnvale;

class BenchMover : public engine::Component {
public:
    std::unique_ptr<CotrollableMovementComponent> movement;
    std::unique_ptr<AnimatorComponent> animation;
    int stamina = 100;

protected:
    void FixedUpdate() override {
        movement->ExecuteA(engine::Time::fixedDeltaTime());
        movement->ExecuteB();
    }
};

void BM_MovingCharactersPhysicsStep(benchmark::State& state) {
    engine::Log::SetStderr(false);
    static const std::array<float, 3> speeds = {1.45f, 4.0f, 5.6f};
    CharacterStaticInfo::Base_Move_Speed = speeds;
    CharacterStaticInfo::Base_Rotate_Speed = 10.0f;
    CharacterStaticInfo::Average_Velocity = -6.0f;
    CharacterStaticInfo::SprintStaminaCost = 1;
    CharacterStaticInfo::SprintStaminaTick = 0.1f;
    engine::EngineOptions options;
    options.fixedDeltaTime = 0.02f;
    engine::Engine engine(options);
    engine::SceneObject& floor = engine.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>()->SetSize({2000, 1, 2000});
    engine::SceneObject& nav = engine.CreateObject("Navigator");
    const int count = static_cast<int>(state.range(0));
    std::vector<BenchMover*> movers;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& body = engine.CreateObject("Body");
        // A grid with 4 units between bodies, so they never touch.
        body.transform().SetPosition({(i % 25) * 4.0f, 0, (i / 25) * 4.0f});
        auto* cc = body.AddComponent<engine::CharacterController>();
        cc->SetHeight(2.3f);
        cc->SetCenter({0, 1.15f, 0});
        cc->SetRadius(0.35f);
        auto* animator = body.AddComponent<engine::Animator>();
        animator->SetRuntimeAnimatorController("Unarmed");
        auto* mover = body.AddComponent<BenchMover>();
        mover->animation = std::make_unique<AnimatorComponent>(animator, 0.65f, 0.35f);
        mover->movement = std::make_unique<CotrollableMovementComponent>(cc, 1.15f);
        mover->movement->SetNavigator(&nav.transform());
        mover->movement->Renderable.emplace([] { return true; });
        mover->movement->StaminaTicker = {[mover] { return mover->stamina; },
                                          [mover](int a) { mover->stamina -= a; }};
        AnimatorComponent* animation = mover->animation.get();
        mover->movement->AnimatorValueChanges = [animation](float v, float h) {
            animation->SetMoveValues(v, h);
        };
        movers.push_back(mover);
    }
    int frame = 0;
    for (auto _ : state) {
        // The stick sweeps round, so bodies turn, walk and run in turn.
        const float angle = static_cast<float>(frame++) * 0.05f;
        for (BenchMover* m : movers)
            m->movement->SetMovementDeltas(std::cos(angle), std::sin(angle) * 0.6f);
        engine.Frame(0.02f);  // one physics step and the frame's animator updates
    }
    state.counters["seconds_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (BenchMover* m : movers) {
        m->movement.reset();
        m->animation.reset();
    }
    engine::Log::SetStderr(true);
}

BENCHMARK(BM_MovingCharactersPhysicsStep)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
