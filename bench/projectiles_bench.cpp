// Projectiles in flight: one physics step of N fireballs among 500 static boxes and 50
// bodies, each released as a cast releases it (popped from the pool, placed, put on the
// moving list, its trigger armed for the caster's side), flying in the entity manager's step
// and hit-testing through its trigger, its impact filter passing the bodies' capsules and the
// caster's own side. In the same step, a spent one (its trigger off after an impact, or back
// in the pool at the end of its life) goes back to the pool and is released again on a new
// lane, as a cast routine releases in the physics step. Lanes run 3 to 15 m, the reach of a
// cast at a locked-on target. Reported per projectile, so 50 and 500 can be compared:
//   ProjectilesStep   the real path; the time is the physics step alone (FixedUpdate, the
//                     systems' steps, the triggers and their reports), "frame_per_projectile"
//                     the whole frame around it (particles, fades, life-time waits);
//                     "impacts/step" counts what the filter let through, "made_after_warmup"
//                     the objects the pool had to make once warm (0);
//   BareTriggerStep   the same number of bare trigger spheres moved by hand along the same
//                     lanes, among the same colliders: the physics world's share alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/demo/character_content.h"
#include "game/characters/effects/nuke_behaviour.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"

namespace {

using namespace tharnvale;

constexpr int kStatics = 500;
constexpr int kBodies = 50;
constexpr int kOwnSide = 10;  // bodies of the caster's side: the projectiles pass them
constexpr int kFireball = 41;
constexpr float kStep = 0.02f;
// The fireball's trigger sits this far above its root.
constexpr float kTriggerHeight = 1.2f;
constexpr float kRadius = 0.2f;

// Where one flight starts and which way it goes, aimed at a static or a body a few metres
// ahead; the trigger's centre, not the projectile's root.
struct Lane {
    engine::Vector3 start;
    engine::Vector3 direction;
    float length = 0;
};

struct Arena {
    Arena() {
        engine::Log::SetStderr(false);
        EnsureCharacterContent(engine);
        engine::Random r(23);
        for (int i = 0; i < kStatics; ++i) {
            engine::SceneObject& o = engine.CreateObject("Static");
            o.transform().SetPosition(
                {r.Range(-40.0f, 40.0f), r.Range(-1.0f, 3.0f), r.Range(-40.0f, 40.0f)});
            o.AddComponent<engine::BoxCollider>()->SetSize(
                {r.Range(0.5f, 3.0f), r.Range(0.5f, 3.0f), r.Range(0.5f, 3.0f)});
            aims.push_back(o.transform().position());
        }
        for (int i = 0; i < kBodies; ++i) {
            engine::SceneObject& body = engine.CreateObject("Body");
            body.SetLayer(kCharacterBodyLayer);
            body.transform().SetPosition({r.Range(-35.0f, 35.0f), 0, r.Range(-35.0f, 35.0f)});
            auto* wrapper = body.AddComponent<EntityWrapper>();
            wrapper->OwnerGUID = "B" + std::to_string(i);
            wrapper->Ally = i < kOwnSide;
            auto* capsule = body.AddComponent<engine::CapsuleCollider>();
            capsule->SetCenter({0, 0.9f, 0});
            capsule->SetRadius(0.4f);
            capsule->SetHeight(1.8f);
            engine::SceneObject& box = engine.CreateObject("HitBox", &body.transform());
            box.SetLayer(kHitBoxLayer);
            box.transform().SetLocalPosition({0, 1, 0});
            auto* hit = box.AddComponent<engine::BoxCollider>();
            hit->SetSize({0.6f, 1.6f, 0.6f});
            hit->SetIsTrigger(true);
            aims.push_back(box.transform().position());
        }
        // The caster stands on its own floor, far from the lanes.
        engine::SceneObject& floor = engine.CreateObject("CasterFloor");
        floor.transform().SetPosition({0, -0.5f, -80});
        floor.AddComponent<engine::BoxCollider>()->SetSize({4, 1, 4});
        manager = &Singleton<EntityManager>::Current();
        const auto look =
            std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        caster = manager->CreateControlledEntities<CharacterEntity>("caster", look);
        caster->InfoComponent.GUID = "caster";
        caster->SetSide(true);
        caster->MovementComponent->ForceSetPosition({0, 0, -80});
        pool = &Singleton<EntityObjectsSystem>::Current();
        engine::Physics::SyncTransforms();
        Frames(3);
    }
    ~Arena() { engine::Log::SetStderr(true); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }

    // Lanes are drawn in one sequence whatever N is, so every count sees the same mix.
    Lane NextLane() {
        const engine::Vector3 aim = aims[static_cast<size_t>(lanes.Range(0, kStatics + kBodies))];
        const float angle = lanes.Range(0.0f, 6.2832f);
        Lane lane;
        lane.direction = {std::cos(angle), 0, std::sin(angle)};
        lane.length = lanes.Range(3.0f, 15.0f);
        lane.start = aim - lane.direction * lane.length;
        return lane;
    }

    engine::Engine engine{engine::EngineOptions{}};
    std::vector<engine::Vector3> aims;
    engine::Random lanes{5};
    EntityManager* manager = nullptr;
    CharacterEntity* caster = nullptr;
    EntityObjectsSystem* pool = nullptr;
};

using Clock = std::chrono::steady_clock;

// The physics step's edges: the last system's frame begin opens it, the last system's
// physics step (after the triggers') closes it.
class StepClock : public engine::EngineSystem {
public:
    explicit StepClock(engine::Engine&) {}
    int Priority() const override { return 1 << 20; }
    void FrameBegin() override { start = Clock::now(); }
    void PhysicsStep() override {
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    Clock::time_point start;
    double seconds = 0;
};

// What the casters do in the step, after the moving objects moved and before the triggers.
class Volley : public engine::EngineSystem {
public:
    explicit Volley(engine::Engine&) {}
    int Priority() const override { return 50; }
    void PhysicsStep() override {
        if (step) step();
    }
    std::function<void()> step;
};

// One frame of one step per iteration: the step alone is the benchmark's time, the frame
// around it a counter.
void Measure(benchmark::State& state, Arena& arena, int count) {
    StepClock& clock = arena.engine.System<StepClock>();
    double frames = 0;
    for (auto _ : state) {
        const double before = clock.seconds;
        const Clock::time_point start = Clock::now();
        arena.engine.Frame(kStep);
        frames += std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(clock.seconds - before);
    }
    const double perShot = 1e6 / (static_cast<double>(state.iterations()) * count);
    state.counters["us_per_projectile"] = clock.seconds * perShot;
    state.counters["frame_us_per_projectile"] = frames * perShot;
}

struct Flights {
    Flights(Arena& arena, int count) : arena(arena) {
        for (int i = 0; i < count; ++i) shots.push_back(Release());
    }

    NukeBehaviour* Release() {
        const Lane lane = arena.NextLane();
        EffectObject* effect = arena.caster->RealiseSpell(
            kFireball, lane.start - engine::Vector3(0, kTriggerHeight, 0),
            engine::Quaternion::LookRotation(lane.direction));
        auto* nuke = dynamic_cast<NukeBehaviour*>(effect);
        if (!nuke) return nullptr;
        // As a cast's own handler would, it learns where the impact was.
        nuke->OnCollised.push_back([this](const engine::Vector3&) { ++impacts; });
        return nuke;
    }
    // Back to the pool and out again for whatever ended its flight; one at the end of its
    // life is in the pool already.
    void Rearm() {
        for (NukeBehaviour*& shot : shots) {
            const bool resting = !shot->gameObject().activeSelf();
            if (!resting && shot->nukeCollider->enabled()) continue;
            if (!resting) shot->ReturnToPool();
            shot = Release();
        }
    }

    Arena& arena;
    std::vector<NukeBehaviour*> shots;
    long impacts = 0;
};

void ProjectilesStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Arena arena;
    Flights flights(arena, count);
    arena.engine.System<Volley>().step = [&flights] { flights.Rearm(); };
    // Warm: every lane's first flight over and the pool holding its spares.
    arena.Frames(400);
    const size_t made = arena.pool->poolManager()->InstantiatedCount();
    const long impactsBefore = flights.impacts;
    Measure(state, arena, count);
    state.counters["impacts/step"] =
        benchmark::Counter(static_cast<double>(flights.impacts - impactsBefore) /
                           static_cast<double>(state.iterations()));
    state.counters["made_after_warmup"] = benchmark::Counter(
        static_cast<double>(arena.pool->poolManager()->InstantiatedCount() - made));
}
BENCHMARK(ProjectilesStep)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BareTriggerStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Arena arena;
    struct Sphere {
        engine::SceneObject* object;
        Lane lane;
        float flown = 0;
    };
    std::vector<Sphere> spheres;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& o = arena.engine.CreateObject("Sphere");
        auto* sphere = o.AddComponent<engine::SphereCollider>();
        sphere->SetRadius(kRadius);
        sphere->SetIsTrigger(true);
        spheres.push_back({&o, arena.NextLane()});
        o.transform().SetPosition(spheres.back().lane.start);
    }
    const float stride = 12.0f * kStep;  // the fireball's speed
    auto move = [&] {
        for (Sphere& s : spheres) {
            s.flown += stride;
            if (s.flown > s.lane.length + kRadius) {
                s.lane = arena.NextLane();
                s.flown = 0;
            }
            s.object->transform().SetPosition(s.lane.start + s.lane.direction * s.flown);
        }
    };
    arena.engine.System<Volley>().step = move;
    arena.Frames(400);
    Measure(state, arena, count);
}
BENCHMARK(BareTriggerStep)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
