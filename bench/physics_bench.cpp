// Physics queries through our layer against the same calls made straight to Bullet on the
// same world, and character controllers moving over a small level.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"

namespace {

using namespace engine;
using physics_detail::FromBt;
using physics_detail::ToBt;

// Times passes of 10,000 rays or sphere sweeps through one random scene, then 200 character
// controllers stepped over a level. Scene() builds the query scene once and the six query
// benchmarks share it without changing it, reading the same origins and directions by index, so
// their times can be set side by side. Each kind of query is run plain, filtered and on the Bullet
// world itself, and the hits counter shows whether the three found the same amount. The controller
// benchmark builds its own engine and level.
constexpr int kColliders = 500;
constexpr int kQueries = 10000;
constexpr float kRayLength = 100.0f;
constexpr float kSweepLength = 50.0f;
constexpr float kSweepRadius = 0.5f;

Vector3 RandomIn(Random& r, float half) {
    return {r.Range(-half, half), r.Range(-half, half), r.Range(-half, half)};
}

// 500 boxes, spheres and capsules scattered through a 100 m cube, and 10,000 queries through
// it from random points in random directions.
struct QueryScene {
    QueryScene() {
        Log::SetStderr(false);
        Random r(7);
        for (int i = 0; i < kColliders; ++i) {
            SceneObject& o = engine.CreateObject("Collider");
            o.transform().SetPositionAndRotation(
                RandomIn(r, 50.0f),
                Quaternion::Euler(r.Range(0.0f, 360.0f), r.Range(0.0f, 360.0f), 0.0f));
            // Taking the shapes in turn gives 167 boxes, 167 spheres and 166 capsules: i = 498 is
            // the last box, 499 the last sphere.
            switch (i % 3) {
                case 0:
                    o.AddComponent<BoxCollider>()->SetSize(
                        {r.Range(0.5f, 4.0f), r.Range(0.5f, 4.0f), r.Range(0.5f, 4.0f)});
                    break;
                case 1:
                    o.AddComponent<SphereCollider>()->SetRadius(r.Range(0.3f, 2.0f));
                    break;
                default:
                    o.AddComponent<CapsuleCollider>()->SetHeight(r.Range(1.0f, 4.0f));
                    break;
            }
        }
        for (int i = 0; i < kQueries; ++i) {
            origins.push_back(RandomIn(r, 50.0f));
            Vector3 d = RandomIn(r, 1.0f).normalized();
            // A zero vector has no direction to cast along, so forward takes its place. The raw
            // benchmarks multiply these directions by the query length, which relies on them being
            // unit vectors.
            directions.push_back(d == Vector3::zero() ? Vector3::forward() : d);
        }
        // Has to follow the last placement: the raw benchmarks go straight to the Bullet world, so
        // the poses must be in it before the first query.
        Physics::SyncTransforms();
    }
    ~QueryScene() { Log::SetStderr(true); }

    // Goes through Physics::Current(), not the engine member, so the world returned depends on
    // which physics is current at the call.
    btCollisionWorld& bullet() { return Physics::Current().world().bullet(); }

    Engine engine;
    std::vector<Vector3> origins;
    std::vector<Vector3> directions;
};

QueryScene& Scene() {
    // Built on the first call, which each query benchmark makes ahead of its timed loop, so the
    // setup is not measured.
    static QueryScene scene;
    return scene;
}

void BM_PhysicsRaycast_Ours(benchmark::State& state) {
    QueryScene& s = Scene();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            RaycastHit hit;
            hits += Physics::Raycast(s.origins[i], s.directions[i], hit, kRayLength);
            benchmark::DoNotOptimize(hit.distance);
        }
    }
    // Average hits per pass over all the queries: 18,000 hits in 3 iterations give 6,000, so the
    // figure does not grow with the iteration count.
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsRaycast_Ours)->Unit(benchmark::kMillisecond);

// The same with a layer mask and triggers left out, which makes each candidate's collider
// be looked at: the cost of the filtering itself.
void BM_PhysicsRaycast_OursMasked(benchmark::State& state) {
    QueryScene& s = Scene();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            RaycastHit hit;
            // ~(1 << 2) sets every bit but bit 2, which leaves out layer 2 alone. The scene
            // assigns no layers and makes no triggers, so the filter is there to be paid for, not
            // to change the result.
            hits += Physics::Raycast(s.origins[i], s.directions[i], hit, kRayLength, ~(1 << 2),
                                     QueryTriggerInteraction::Ignore);
            benchmark::DoNotOptimize(hit.distance);
        }
    }
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsRaycast_OursMasked)->Unit(benchmark::kMillisecond);

void BM_PhysicsRaycast_RawBullet(benchmark::State& state) {
    QueryScene& s = Scene();
    btCollisionWorld& world = s.bullet();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            const btVector3 from = ToBt(s.origins[i]);
            // Bullet takes two end points: from (0, 0, 0) along (0, 0, 1) the ray ends at (0, 0,
            // 100).
            const btVector3 to = ToBt(s.origins[i] + s.directions[i] * kRayLength);
            // The callback keeps its closest fraction and object, so each ray needs a new one. A
            // reused one would drop hits beyond the last ray's fraction and still report a hit
            // after a miss.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
    }
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsRaycast_RawBullet)->Unit(benchmark::kMillisecond);

void BM_PhysicsSphereCast_Ours(benchmark::State& state) {
    QueryScene& s = Scene();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            RaycastHit hit;
            hits +=
                Physics::SphereCast(s.origins[i], kSweepRadius, s.directions[i], hit, kSweepLength);
            benchmark::DoNotOptimize(hit.distance);
        }
    }
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsSphereCast_Ours)->Unit(benchmark::kMillisecond);

void BM_PhysicsSphereCast_OursMasked(benchmark::State& state) {
    QueryScene& s = Scene();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            RaycastHit hit;
            hits += Physics::SphereCast(s.origins[i], kSweepRadius, s.directions[i], hit,
                                        kSweepLength, ~(1 << 2), QueryTriggerInteraction::Ignore);
            benchmark::DoNotOptimize(hit.distance);
        }
    }
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsSphereCast_OursMasked)->Unit(benchmark::kMillisecond);

void BM_PhysicsSphereCast_RawBullet(benchmark::State& state) {
    QueryScene& s = Scene();
    btCollisionWorld& world = s.bullet();
    const btSphereShape sphere(kSweepRadius);
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            // Both ends have the identity rotation, so the sweep only shifts the sphere's centre,
            // over 50 m.
            const btTransform from(btQuaternion::getIdentity(), ToBt(s.origins[i]));
            const btTransform to(btQuaternion::getIdentity(),
                                 ToBt(s.origins[i] + s.directions[i] * kSweepLength));
            btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
            world.convexSweepTest(&sphere, from, to, cb);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
    }
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsSphereCast_RawBullet)->Unit(benchmark::kMillisecond);

// The controller tests' level, with 200 characters walking about on it.
struct WalkingScene {
    WalkingScene() {
        Log::SetStderr(false);
        // Centre, then full size: the floor's top lies at -0.5 + 0.5 = 0. The two low platforms
        // rise to 0.25 and 0.6, the block at x = 13 to 2.
        AddBox({0, -0.5f, 0}, {80, 1, 80});
        AddBox({3, 1.5f, 0}, {0.05f, 3, 20});
        AddBox({0, 0.125f, 12}, {4, 0.25f, 4});
        AddBox({-6, 0.3f, 12}, {4, 0.6f, 4});
        AddBox({13, 1, 0}, {6, 2, 6});
        SceneObject& ramp = engine.CreateObject("Ramp");
        // Two triangles sharing the edge 0-2 form one slope, 2.9 m up over 8 m, about 20 degrees.
        ramp.AddComponent<MeshCollider>()->SetMesh(
            {{-2, 0, -12}, {2, 0, -12}, {2, 2.9f, -20}, {-2, 2.9f, -20}}, {0, 1, 2, 0, 2, 3});
        for (int i = 0; i < 200; ++i) {
            SceneObject& o = engine.CreateObject("Walker");
            // Rows of twenty, 2 m apart in x and 4 m in z. The division i / 20 is whole, so i = 45
            // is column 5 of row 2: x = -10, z = -12.
            o.transform().SetPosition({-20.0f + 2.0f * (i % 20), 0.1f, -20.0f + 4.0f * (i / 20)});
            auto* cc = o.AddComponent<CharacterController>();
            cc->SetCenter({0, 1, 0});
            walkers.push_back(cc);
        }
        engine.time().deltaTime = 0.02f;
        for (int i = 0; i < 20; ++i)
            for (CharacterController* cc : walkers) cc->SimpleMove(Vector3::zero());
    }
    ~WalkingScene() { Log::SetStderr(true); }
    void AddBox(const Vector3& center, const Vector3& size) {
        SceneObject& o = engine.CreateObject("Box");
        o.transform().SetPosition(center);
        o.AddComponent<BoxCollider>()->SetSize(size);
    }

    Engine engine;
    std::vector<CharacterController*> walkers;
};

void BM_PhysicsController200Step(benchmark::State& state) {
    WalkingScene s;
    int step = 0;
    // Steps 0 to 99 go forward, 100 to 199 back. At 0.02 s a step, one leg lasts 2 s, or 10 m at 5
    // m/s if nothing is in the way.
    for (auto _ : state) {
        // Back and forth along z at running speed, into walls and up steps on the way.
        const Vector3 speed(1.0f, 0.0f, (step++ / 100) % 2 == 0 ? 5.0f : -5.0f);
        for (CharacterController* cc : s.walkers) cc->SimpleMove(speed);
    }
}
// One iteration moves all 200 walkers; divide the time by 200 for one controller.
BENCHMARK(BM_PhysicsController200Step)->Unit(benchmark::kMicrosecond);

}  // namespace
