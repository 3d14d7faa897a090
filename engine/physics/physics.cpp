/*
 * The static face of the physics system: calls find the current engine's World and pass the work
 * on to it. Queries turn the layer mask and trigger choice into one filter through World::Filter,
 * and the overloads differ mainly in how they take the ray and hand back hits. Shape casts and
 * overlaps build a temporary Bullet shape or pass on a radius. Checks made here stop some unusable
 * input before it reaches the world; the rest of the arguments go through as given.
 */
#include "engine/physics/physics.h"

#include "engine/core/log.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world.h"

namespace engine {

using physics_detail::World;

namespace {

// Looked up again at each call instead of being cached, so the static functions follow whichever
// engine is current.
World& CurrentWorld() {
    return Physics::Current().world();
}

// Both layers must pass, since the matrix is asked about the pair: 0 and 31 are accepted, 0 and 32
// are logged and refused.
bool ValidLayers(int a, int b) {
    if (a >= 0 && a < 32 && b >= 0 && b < 32) return true;
    Log::Error("Physics: layers " + std::to_string(a) + " and " + std::to_string(b) +
               " are not both in 0..31");
    return false;
}

}  // namespace

Physics::Physics(Engine& engine) : world_(std::make_unique<World>(engine)) {}
Physics::~Physics() = default;

// Trigger work is all that a physics step does here; no bodies are moved by forces.
void Physics::PhysicsStep() {
    world_->StepTriggers();
}

// Runs once a scene's colliders can be there to optimise for; the scene's name plays no part.
void Physics::SceneLoaded(const std::string&) {
    world_->Optimize();
}

Physics& Physics::Current() {
    return Engine::Current().System<Physics>();
}

Vector3 Physics::gravity() {
    return CurrentWorld().gravity;
}
void Physics::SetGravity(const Vector3& value) {
    // The vector is taken or refused as a whole, so one bad component does not leave gravity half
    // changed.
    if (!IsFinite(value)) {
        Log::Error("Physics: gravity must be finite; keeping the old value");
        return;
    }
    CurrentWorld().gravity = value;
}
bool Physics::queriesHitTriggers() {
    return CurrentWorld().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool value) {
    CurrentWorld().queriesHitTriggers = value;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (ValidLayers(layer1, layer2)) CurrentWorld().SetIgnore(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // The check comes first so that an out-of-range layer never reaches the matrix. Such a pair
    // answers false, the same as a pair that does collide, and only the log tells them apart.
    return ValidLayers(layer1, layer2) && CurrentWorld().Ignores(layer1, layer2);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    World& w = CurrentWorld();
    // The null pointer stands for a caller who wants only yes or no, with no hit details to fill
    // in.
    return w.Raycast(origin, direction, maxDistance, w.Filter(layerMask, triggers), nullptr);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    World& w = CurrentWorld();
    return w.Raycast(origin, direction, maxDistance, w.Filter(layerMask, triggers), &hit);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

void Physics::RaycastEach(std::span<const Ray> rays, std::span<const float> maxDistances,
                          std::span<RaycastHit> hits, std::span<bool> found, int layerMask,
                          QueryTriggerInteraction triggers) {
    World& w = CurrentWorld();
    // One filter is made for the whole batch, so all the rays share the same layer mask and
    // trigger rule.
    w.RaycastEach(rays, maxDistances, w.Filter(layerMask, triggers), hits, found);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    World& w = CurrentWorld();
    return w.RaycastAll(origin, direction, maxDistance, w.Filter(layerMask, triggers));
}
void Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers,
                         std::vector<RaycastHit>& hits) {
    World& w = CurrentWorld();
    w.RaycastAll(origin, direction, maxDistance, w.Filter(layerMask, triggers), hits);
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask,
                       QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Linecast(start, end, ignored, layerMask, triggers);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
    // A bad end would spoil both the direction and the length computed from it, so it is stopped
    // here; the start still travels on as the ray's origin.
    if (!IsFinite(end)) return false;
    const Vector3 span = end - start;
    // The span serves as the direction without being normalised, and its length is the limit: from
    // (0, 0, 0) to (3, 0, 4) the ray reaches 5 units and nothing beyond the end counts.
    return Raycast(start, span, hit, span.magnitude(), layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    // The negated comparison rejects zero, negative and NaN radii; infinity would pass it, hence
    // the second test.
    if (!(radius > 0.0f) || !std::isfinite(radius)) return false;
    World& w = CurrentWorld();
    // The shape lives on the stack for this one call, so the cast must be finished with it before
    // returning.
    const btSphereShape sphere(radius);
    return w.ConvexCast(sphere, origin, Quaternion::identity(), direction, maxDistance,
                        w.Filter(layerMask, triggers), &hit);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius,
                                               const Vector3& direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
    World& w = CurrentWorld();
    // Takes the radius rather than a ready-made shape, unlike the single-hit ConvexCast.
    return w.SphereCastAll(origin, radius, direction, maxDistance, w.Filter(layerMask, triggers));
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                          const Vector3& direction, RaycastHit& hit, float maxDistance,
                          int layerMask, QueryTriggerInteraction triggers) {
    // Both points are checked here because the capsule's length, its rotation and its centre are
    // all computed from them.
    if (!(radius > 0.0f) || !std::isfinite(radius) || !IsFinite(point1) || !IsFinite(point2))
        return false;
    const Vector3 axis = point2 - point1;
    // Bullet's capsule lies along y: turn y onto the axis.
    const Quaternion rotation = Quaternion::FromToRotation(Vector3::up(), axis);
    // Bullet's capsule height is the distance between the centres of the end spheres, without the
    // caps. Points (0, 0.5, 0) and (0, 1.5, 0) with radius 0.5 give a height of 1, a full length
    // of 2 and a centre at (0, 1, 0).
    const btCapsuleShape capsule(radius, axis.magnitude());
    World& w = CurrentWorld();
    return w.ConvexCast(capsule, (point1 + point2) * 0.5f, rotation, direction, maxDistance,
                        w.Filter(layerMask, triggers), &hit);
}

std::vector<Ref<Collider>> Physics::OverlapSphere(const Vector3& position, float radius,
                                                  int layerMask, QueryTriggerInteraction triggers) {
    std::vector<Ref<Collider>> out;
    // Unusable input gives an empty list, which a caller cannot tell from a sphere that touches
    // nothing.
    if (!IsFinite(position) || !(radius > 0.0f) || !std::isfinite(radius)) return out;
    World& w = CurrentWorld();
    const btSphereShape sphere(radius);
    // The world answers with plain pointers; each is wrapped in a Ref before it is handed out, in
    // the order the world gave them.
    for (Collider* c :
         w.Overlap(sphere, position, Quaternion::identity(), w.Filter(layerMask, triggers)))
        out.emplace_back(c);
    return out;
}

void Physics::CollectWalkableTriangles(std::vector<Vector3>& vertices,
                                       std::vector<int>& triangles) {
    CurrentWorld().CollectWalkable(vertices, triangles);
}

void Physics::SyncTransforms() {
    CurrentWorld().Sync();
}

}  // namespace engine
