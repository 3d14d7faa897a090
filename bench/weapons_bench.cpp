// The hit sweep of armed weapons costs a physics step two rays per weapon. A crowded fight,
// fifty characters each swinging at a neighbour among five hundred static colliders, beside
// the same number of bare sphere casts along the same segments: the sweep's own work (the
// hit-once list, the body wrapper lookup, the side rules) must stay close to the queries.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/characters/body/simple_wrapper.h"
#include "game/characters/weapons/weapon_object.h"

namespace tharnvale {
namespace {

constexpr int kCharacters = 50;
constexpr int kStatics = 500;
constexpr int kHitLayer = 16;

struct Arena {
    Arena() {
        engine::Log::SetStderr(false);
        engine::Random r(11);
        for (int i = 0; i < kStatics; ++i) {
            engine::SceneObject& o = engine.CreateObject("Static");
            o.transform().SetPosition(
                {r.Range(-40.0f, 40.0f), r.Range(-1.0f, 3.0f), r.Range(-40.0f, 40.0f)});
            o.AddComponent<engine::BoxCollider>()->SetSize(
                {r.Range(0.5f, 3.0f), r.Range(0.5f, 3.0f), r.Range(0.5f, 3.0f)});
        }
        for (int i = 0; i < kCharacters; ++i) {
            // Pairs a step and a half apart, each swinging through the other's body.
            const engine::Vector3 at{static_cast<float>(i / 2) * 4.0f - 50.0f, 0,
                                     i % 2 == 0 ? 0.0f : 1.5f};
            engine::SceneObject& body = engine.CreateObject("Body");
            body.transform().SetPosition(at);
            auto* wrapper = body.AddComponent<SimpleWrapper>();
            wrapper->OwnerGUID = "C" + std::to_string(i);
            engine::SceneObject& box = engine.CreateObject("HitBox", &body.transform());
            box.SetLayer(kHitLayer);
            auto* collider = box.AddComponent<engine::BoxCollider>();
            collider->SetSize({0.6f, 2.0f, 0.6f});
            collider->SetIsTrigger(true);
            boxes.push_back(collider);
            targets.push_back(at);
        }
        for (int i = 0; i < kCharacters; ++i) {
            const engine::Vector3 target = targets[static_cast<size_t>(i ^ 1)];
            engine::SceneObject& o = engine.CreateObject("Weapon");
            o.transform().SetPosition(target);
            auto* w = o.AddComponent<WeaponObject>();
            engine::SceneObject& base = engine.CreateObject("Base", &o.transform());
            engine::SceneObject& tip = engine.CreateObject("Tip", &o.transform());
            tip.transform().SetLocalPosition({0, 0.5f, 0});
            w->SchemePoints = {&base, &tip};
            w->SetIgnore({boxes[static_cast<size_t>(i)]});
            w->CollisedWrapper = [this](const std::string&, const engine::Vector3&, bool) {
                ++reported;
            };
            w->EnableCollision(true);
            weapons.push_back(w);
            starts.push_back(target + engine::Vector3{0, 1, -2});
            ends.push_back({target + engine::Vector3{0, 0.5f, 0}, target});
        }
        engine::Physics::SyncTransforms();
    }

    engine::Engine engine;
    std::vector<engine::BoxCollider*> boxes;
    std::vector<engine::Vector3> targets;
    std::vector<WeaponObject*> weapons;
    std::vector<engine::Vector3> starts;
    std::vector<std::pair<engine::Vector3, engine::Vector3>> ends;  // tip, base
    long reported = 0;
};

void BM_WeaponSweeps(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) {
        for (size_t i = 0; i < arena.weapons.size(); ++i) {
            WeaponObject& w = *arena.weapons[i];
            // Every step a fresh window, so each sweep reports its target.
            w.ClearBeginEnable();
            w.previosUPPointCast = arena.starts[i];
            w.IUpdate(0.02f);
        }
    }
    state.counters["hits/step"] = benchmark::Counter(static_cast<double>(arena.reported) /
                                                     static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WeaponSweeps);

void BM_RawSphereCasts(benchmark::State& state) {
    Arena arena;
    long found = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < arena.weapons.size(); ++i) {
            for (const engine::Vector3& to : {arena.ends[i].first, arena.ends[i].second}) {
                const engine::Vector3 delta = to - arena.starts[i];
                engine::RaycastHit hit;
                found += engine::Physics::SphereCast(arena.starts[i], 0.05f, delta, hit,
                                                     delta.magnitude(), 1 << kHitLayer,
                                                     engine::QueryTriggerInteraction::Collide);
            }
        }
    }
    state.counters["hits/step"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RawSphereCasts);

}  // namespace
}  // namespace tharnvale
