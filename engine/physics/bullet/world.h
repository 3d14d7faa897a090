#pragma once
// The Bullet collision world behind Physics. Engine-internal: includes Bullet; tests and
// benchmarks may reach the raw world through bullet().

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/engine.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/bullet/triggers.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"

namespace engine::physics_detail {

// Which colliders a query may report.
struct QueryFilter {
    uint32_t layerMask = ~0u;
    bool hitTriggers = true;

    bool Accepts(const Collider& c) const;
    bool Accepts(const btBroadphaseProxy* proxy) const {
        // The usual query takes everything: spare it a look at each candidate's collider.
        if (layerMask == ~0u && hitTriggers) return true;
        return Accepts(*ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
};

class World {
public:
    explicit World(Engine& engine);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    btCollisionWorld& bullet() { return world_; }
    const btCollisionWorld& bullet() const { return world_; }
    Engine& engine() const { return engine_; }
    const std::vector<Collider*>& colliders() const { return active_; }

    // Membership: a collider enters when enabled with a shape and leaves when disabled; one
    // enabled without a shape waits until it has one.
    void Add(Collider& c);
    void Remove(Collider& c);
    // After a field that shapes the collider changed.
    void Refresh(Collider& c);
    static bool InWorld(const Collider& c) { return c.world_ != nullptr; }

    // Brings every collider whose object (or a parent of it) moved since the last call to
    // its pose. Costs in proportion to what moved, not to the size of the world: a character
    // controller syncs before every move.
    void Sync();
    // Builds the shape and takes the object's pose for one collider, in the world or not.
    static void UpdatePose(const Collider& c);
    static ColliderBody& BodyOf(const Collider& c) { return *c.body_; }
    // The collider's shape at its object's current pose; null when it has none.
    static const btCollisionObject* CurrentBody(const Collider& c);

    // Settings.
    Vector3 gravity = Vector3(0.0f, -9.81f, 0.0f);
    bool queriesHitTriggers = true;
    bool Ignores(int layer1, int layer2) const { return (ignore_[layer1] >> layer2) & 1u; }
    void SetIgnore(int layer1, int layer2, bool ignore);
    QueryFilter Filter(int layerMask, QueryTriggerInteraction triggers) const;

    // Queries (validated here, synced first). Results are filled only on a hit.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                 const QueryFilter& filter, RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance, const QueryFilter& filter);
    bool ConvexCast(const btConvexShape& shape, const Vector3& origin, const Quaternion& rotation,
                    const Vector3& direction, float maxDistance, const QueryFilter& filter,
                    RaycastHit* hit);
    std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius,
                                          const Vector3& direction, float maxDistance,
                                          const QueryFilter& filter);
    std::vector<Collider*> Overlap(const btConvexShape& shape, const Vector3& position,
                                   const Quaternion& rotation, const QueryFilter& filter);

    // How far along a query starting at `origin` anything in the world can lie; 0 when the
    // world is empty. Lets infinite distances become finite sweeps without losing precision.
    float Reach(const Vector3& origin) const;

    void StepTriggers() { triggers_.Step(*this); }
    void CollectWalkable(std::vector<Vector3>& vertices, std::vector<int>& triangles);
    // Rebuilds the broadphase trees; worth it after many colliders arrived at once.
    void Optimize() { broadphase_.optimize(); }

private:
    // Colliders in the world or waiting for a shape, by the transform they sit on: what a
    // moved transform (or one above it) must bring to its pose.
    void Watch(Collider& c);
    void Unwatch(Collider& c);
    void SyncCollider(Collider& c, std::vector<Collider*>& lost);
    void SyncMoved(const std::vector<Transform*>& moved, std::vector<Collider*>& lost);
    void SyncAll(std::vector<Collider*>& lost);

    Engine& engine_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    // Nothing here needs the broadphase's pair list (triggers ask per trigger), so it keeps
    // none rather than updating one at every move.
    btNullPairCache pairCache_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;

    std::vector<Collider*> active_;
    // Enabled but with nothing to collide with (an empty mesh, a scale of zero): they join
    // once a change gives them a shape.
    std::vector<Collider*> shapeless_;
    uint64_t syncedStamp_ = 0;
    std::unordered_map<const Transform*, std::vector<Collider*>> watched_;
    std::vector<const Transform*> walk_;  // reused by SyncMoved
    std::array<uint32_t, 32> ignore_{};
    TriggerTracker triggers_;
};

}  // namespace engine::physics_detail
