// One frame step and one physics step of the entity manager with N characters moving and
// animating: human bodies from the pool, registered through the manager, each driving its
// movement and animation driver as a controllable character does (input in the frame,
// ExecuteA, ExecuteB and SetMoveValues in the physics step, the weapon stepped). Reported per
// character, so 50 and 500 can be compared directly.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "game/characters/demo/character_content.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/data/static_info/character_static_info.h"

namespace {

using namespace tharnvale;

class BenchCharacter : public CharacterEntity {
public:
    float angle = 0;
    int stamina = 100;
    CotrollableMovementComponent* movement = nullptr;

    void ExecuteUpdate(float tickRate) override {
        angle += tickRate;
        if (movement) movement->SetMovementDeltas(std::cos(angle), std::sin(angle) * 0.6f);
    }
    void ExecutePhysic() override {
        CharacterEntity::ExecutePhysic();
        if (!movement) return;
        movement->ExecuteA(engine::Time::fixedDeltaTime());
        movement->ExecuteB();
    }

protected:
    void SetUniqueComponents() override {
        auto made = std::make_unique<CotrollableMovementComponent>(
            SkinComponent->GetCharacterController(), 1.15f);
        movement = made.get();
        tharnvale::AnimatorComponent* animation = AnimatorComponent.get();
        movement->AnimatorValueChanges = [animation](float v, float h) {
            animation->SetMoveValues(v, h);
        };
        movement->Renderable.emplace([] { return true; });
        movement->StaminaTicker = {[this] { return stamina; }, [this](int a) { stamina -= a; }};
        MovementComponent = std::move(made);
    }
};

// Each body walks circles a few units across. Four units apart, the middle rows came within
// reach of their neighbours and the edge rows less, so 500 characters (20 rows) each did more
// than 50 (two rows); ten keep every body out of the others' reach at both counts.
constexpr float kSpacing = 10.0f;

struct World {
    explicit World(int count) {
        engine::Log::SetStderr(false);
        EnsureCharacterContent(engine);
        engine::SceneObject& floor = engine.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>()->SetSize({2000, 1, 2000});
        navigator = &engine.CreateObject("Navigator");
        manager = &Singleton<EntityManager>::Current();
        const auto look =
            std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        for (int i = 0; i < count; ++i) {
            const std::string id = "C" + std::to_string(i);
            auto* c = manager->CreateControlledEntities<BenchCharacter>(id, look);
            c->InfoComponent.GUID = id;
            c->angle = static_cast<float>(i);
            c->MovementComponent->SetNavigator(&navigator->transform());
            c->MovementComponent->ForceSetPosition({(i % 25) * kSpacing, 0, (i / 25) * kSpacing});
            c->SetWeapon(1001, 0, false);
        }
        // Settle the bodies on the floor.
        for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    }
    ~World() { engine::Log::SetStderr(true); }

    engine::Engine engine{engine::EngineOptions{}};
    engine::SceneObject* navigator = nullptr;
    EntityManager* manager = nullptr;
};

void PerCharacter(benchmark::State& state, int count) {
    state.counters["seconds_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EntityManagerFrameStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world(count);
    for (auto _ : state) world.manager->FrameStep(1.0f / 60.0f);
    PerCharacter(state, count);
}

void BM_EntityManagerPhysicsStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world(count);
    for (auto _ : state) {
        world.manager->FrameStep(0.02f);  // new input, as in the frame before each step
        world.manager->PhysicsStep();
    }
    PerCharacter(state, count);
}

// The walk changes from step to step, so both counts run the same steps: a count picked by
// speed would give 50 characters a later stretch of the walk than 500.
constexpr int kSteps = 2000;
BENCHMARK(BM_EntityManagerFrameStep)
    ->Arg(50)
    ->Arg(500)
    ->Iterations(kSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EntityManagerPhysicsStep)
    ->Arg(50)
    ->Arg(500)
    ->Iterations(kSteps)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
