#pragma once
// The collision world of one engine: colliders, the layer collision matrix, queries and
// trigger events. Queries only: nothing here moves by itself; character controllers move
// when the game asks them to. The static functions act on the current engine.
//
// Poses. Before every query, and before the triggers are worked out in each physics step,
// every collider whose object (or any parent of it) moved since the last look is brought to
// its object's pose, so a query right after a move sees it.
//
// Queries take a layer mask (bit n selects layer n; AllLayers by default), a maximum
// distance (Infinity by default) and a QueryTriggerInteraction. A zero or non-finite
// direction, a non-finite origin, a negative or non-finite distance and a radius that is not
// positive give no hit, never NaN. Queries ignore the layer collision matrix (only the mask
// counts); each layer's solid colliders and its triggers are kept apart, so a query costs
// in proportion to what lies on the layers it selects (and a trigger's pass, to what its
// layer meets). A ray that starts inside a solid (convex) collider leaves it without hitting
// it; triangle meshes are hit from either side. Queries hit character controllers' capsules.
//  - Raycast: the nearest hit. RaycastAll: one hit per collider (its nearest), nearest first;
//    equal distances in instance id order.
//  - Linecast(start, end): Raycast from start towards end, no further than end; the hit's
//    distance is measured from start.
//  - SphereCast, CapsuleCast: the nearest collider the moving shape meets. One it already
//    overlaps at the start is reported at distance 0 when the motion goes deeper into it,
//    and not at all when the motion leaves it.
//  - SphereCastAll: every collider the moving sphere meets, nearest first, and before them
//    every collider the sphere already overlaps at the start: those have distance 0, point =
//    the origin and normal = -direction (they are in instance id order). A maximum distance
//    of 0 gives just those.
//  - OverlapSphere: the colliders that overlap the sphere, in instance id order.
//
// Triggers. A pair is a trigger collider and any other collider (solid, trigger or character
// controller) that overlap, both in the world, on different objects, and on layers the matrix
// lets meet. After every physics step (after FixedUpdate and the other systems' physics
// step) the pairs are compared with those of the step before:
//  - a new pair reports an enter, a pair that ended an exit: all exits of the step first,
//    then all enters, each list in order of the pair's instance ids (lower id first);
//  - each report goes to OnTriggerEnter/Exit of every enabled component of both objects,
//    the lower id's object first, each side receiving the other side's collider;
//  - a collider created, enabled or teleported into a trigger reports an enter at the next
//    step; one that moves out, stops being a trigger (with nothing else a trigger in the
//    pair), or whose layers stop meeting reports an exit;
//  - a collider that is disabled, deactivated or destroyed leaves its pairs silently, with no
//    exit, also when that happens in a handler while the step's reports are being delivered
//    (its remaining reports of that step are dropped); enabled again, it reports an enter for
//    whatever it overlaps, so disabling and re-enabling a trigger reports again what is inside;
//  - a pair is reported once per step however many contact points it has; a trigger mesh that
//    is not convex only meets convex colliders;
//  - static geometry pairs like anything else (a weapon's hit box striking a wall reports it);
//    keep volumes that only care about bodies off the level's layers with the matrix, which
//    also spares the work of testing them against it;
//  - a handler learns the other collider, not which of its own object's colliders was touched:
//    a volume whose owner needs to tell belongs on a child object of its own.

#include <memory>
#include <span>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

namespace physics_detail {
class World;
}

class Physics : public EngineSystem {
public:
    static constexpr int AllLayers = -1;
    static constexpr float Infinity = Mathf::Infinity;

    explicit Physics(Engine& engine);
    ~Physics() override;

    // Late in the physics step, so triggers see what the other systems moved in it.
    int Priority() const override { return 100; }
    void PhysicsStep() override;
    void SceneLoaded(const std::string&) override;

    // The current engine's world.
    static Physics& Current();
    physics_detail::World& world() { return *world_; }

    // (0, -9.81, 0) unless changed; SimpleMove falls with it.
    static Vector3 gravity();
    static void SetGravity(const Vector3& value);
    // What QueryTriggerInteraction::UseGlobal means; true unless changed.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // The layer collision matrix (symmetric; every pair of layers meets by default). It
    // decides which trigger pairs count and what character controllers bump into. Layers
    // outside 0..31 are refused with a logged error.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = Infinity, int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Several rays in one look at the world, each answered as Raycast answers it alone:
    // found[i] and hits[i] (filled only on a hit) for rays[i] up to maxDistances[i]. Cheaper
    // than a call per ray when the rays lie close together, as a body's ground probes do.
    static void RaycastEach(std::span<const Ray> rays, std::span<const float> maxDistances,
                            std::span<RaycastHit> hits, std::span<bool> found,
                            int layerMask = AllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
        int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Infinity, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // RaycastAll's hits into `hits` (emptied first): a caller that keeps the vector asks the
    // heap for nothing once it has room.
    static void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers,
                           std::vector<RaycastHit>& hits);
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         int layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           RaycastHit& hit, float maxDistance = Infinity, int layerMask = AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Vector3& origin, float radius, const Vector3& direction, float maxDistance = Infinity,
        int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // point1 and point2 are the centres of the capsule's two end spheres.
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                            const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                            int layerMask = AllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Ref<Collider>> OverlapSphere(
        const Vector3& position, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Appends the world-space triangles of every collider in the world that is marked
    // walkable and is not a trigger: three indices into `vertices` per triangle, wound so
    // that Cross(b - a, c - a) points out of the solid (up for a floor).
    static void CollectWalkableTriangles(std::vector<Vector3>& vertices,
                                         std::vector<int>& triangles);

    // Brings every collider to its object's pose now; queries do this by themselves.
    static void SyncTransforms();

private:
    std::unique_ptr<physics_detail::World> world_;
};

}  // namespace engine
