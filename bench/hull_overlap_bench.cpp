// A sphere against a convex hull, the question a trigger volume asks of each small collider in
// it each step: the closed form from the hull's faces against Bullet's distance search, over
// the same spheres in, near and out of a wedge-shaped hull.

#include <vector>

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/core/random.h"
#include "engine/physics/bullet/hull_overlap.h"

namespace {

using engine::physics_detail::FacedHullShape;

constexpr int kSpheres = 256;

struct HullScene {
    // The stride is the size of a btVector3, which holds four floats, so the hull steps over the
    // unused fourth one between corners.
    HullScene() : hull(points[0].m_floats, 8, sizeof(btVector3)), sphere(0.5f) {
        // Bullet gives convex shapes a margin by default, which would thicken the hull beyond its
        // corners.
        hull.setMargin(0);
        hullObject.setCollisionShape(&hull);
        hullObject.setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(1, 2, 3)));
        engine::Random random(7);
        for (int i = 0; i < kSpheres; ++i) {
            // The reference is used only until the next emplace_back, which may move the vector's
            // storage.
            btCollisionObject& o = spheres.emplace_back();
            o.setCollisionShape(&sphere);
            // The corners span y -2 to 12, which the hull's transform places at 0 to 14. Centres
            // are drawn from -1 to 15, so some spheres of radius 0.5 clear the hull above or
            // below.
            o.setWorldTransform(
                btTransform(btQuaternion::getIdentity(),
                            btVector3(random.Range(-14.0f, 16.0f), random.Range(-1.0f, 15.0f),
                                      random.Range(0.0f, 24.0f))));
        }
    }
    // Must stay declared before `hull`: members are initialised in declaration order, and the
    // hull's constructor reads these corners. The wedge widens from a small face near z 1 to 3 to
    // a large one at z 20.
    const btVector3 points[8] = {{-2.5f, -2, 3}, {2.5f, -2, 3}, {2.5f, 2, 1}, {-2.5f, 2, 1},
                                 {-14, 12, 20},  {14, 12, 20},  {14, -2, 20}, {-14, -2, 20}};
    FacedHullShape hull;
    btSphereShape sphere;
    btCollisionObject hullObject;
    std::vector<btCollisionObject> spheres;
};

void BM_SphereHullClosedForm(benchmark::State& state) {
    HullScene scene;
    for (auto _ : state)
        for (const btCollisionObject& s : scene.spheres)
            benchmark::DoNotOptimize(
                engine::physics_detail::HullSphereOverlap(scene.hullObject, s));
    // An iteration tests all 256 spheres, so both benchmarks report sphere tests per second and
    // can be compared directly.
    state.SetItemsProcessed(state.iterations() * kSpheres);
}
BENCHMARK(BM_SphereHullClosedForm);

void BM_SphereHullBulletDistance(benchmark::State& state) {
    HullScene scene;
    for (auto _ : state)
        for (const btCollisionObject& s : scene.spheres) {
            btGjkEpaSolver2::sResults r;
            const bool apart =
                btGjkEpaSolver2::Distance(&scene.hull, scene.hullObject.getWorldTransform(),
                                          &scene.sphere, s.getWorldTransform(),
                                          s.getWorldTransform().getOrigin() -
                                              scene.hullObject.getWorldTransform().getOrigin(),
                                          r);
            // Bullet treats a sphere as a point whose margin is its radius, and this search leaves
            // margins out, so the distance runs to the sphere's centre. A centre 0.4 from the hull
            // touches it, as 0.4 is within 0.5; one at 0.7 does not.
            benchmark::DoNotOptimize(apart && r.distance <= scene.sphere.getMargin());
        }
    state.SetItemsProcessed(state.iterations() * kSpheres);
}
BENCHMARK(BM_SphereHullBulletDistance);

}  // namespace
