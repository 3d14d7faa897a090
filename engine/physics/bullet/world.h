#pragma once
// The Bullet collision world behind Physics. Engine-internal: includes Bullet; tests and
// benchmarks may reach the raw world through bullet().

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/engine.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/bullet/layered_broadphase.h"
#include "engine/physics/bullet/triggers.h"
#include "engine/physics/bullet/world_sync.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"

namespace engine::physics_detail {

// One collider's nearest hit so far while a RaycastAll gathers them.
struct RayRecord {
    Collider* collider;
    btScalar fraction;
    btVector3 point;
    btVector3 normal;
};

// Which colliders a query may report.
struct QueryFilter {
    uint32_t layerMask = ~0u;
    bool hitTriggers = true;

    bool Accepts(const Collider& c) const;
    // From the copy of the collider's layer and trigger flag that its broadphase entry
    // carries (see World::MarkProxy): a query then never looks at a candidate's collider,
    // its object or its layer just to turn it down.
    bool Accepts(const btBroadphaseProxy* proxy) const {
        if ((layerMask & static_cast<uint32_t>(proxy->m_collisionFilterGroup)) == 0) return false;
        return hitTriggers || (proxy->m_collisionFilterMask & kTriggerMark) == 0;
    }
    // Bullet's own filters test other bits of the mask; this one is ours.
    static constexpr int kTriggerMark = LayeredBroadphase::kTriggerMark;
    // The broadphase trees that hold what the filter may accept.
    uint64_t Trees() const { return LayeredBroadphase::TreesOf(layerMask, hitTriggers); }
};

class World : private LayeredBroadphase::Listener {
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
    // For a collider not in the world: its shape, its (idle) watch entry and room in the
    // subtree lists of its transform and every one above, as its first Add would need them;
    // see Collider::Prepare. It stays out of the world and of every list.
    void PrepareCollider(Collider& c);
    static bool InWorld(const Collider& c) { return c.world_ != nullptr; }

    // Brings every collider whose object (or a parent of it) moved since the last call to
    // its pose. Costs in proportion to what moved, not to the size of the world: a character
    // controller syncs before every move.
    void Sync() { SyncBut(nullptr); }
    // The same, but the colliders on `mover` and below may stay where they were until the
    // next sync: a sweep of `mover`'s own capsule passes through them anyway, and it moves
    // the body again right after.
    // Only the colliders in `trees` need be brought: the others stay due, as for SyncFor.
    void SyncBut(Transform* mover, uint64_t trees = LayeredBroadphase::kAllTrees) {
        SyncTrees(mover, trees);
    }
    // The sync before a query: only the colliders `filter` may find are brought to their
    // pose. The rest stay due, and the next sync that may find them brings them first.
    void SyncFor(const QueryFilter& filter) { SyncTrees(nullptr, filter.Trees()); }
    // Builds the shape and takes the object's pose for one collider, in the world or not.
    // True when it built the shape anew.
    static bool UpdatePose(const Collider& c);
    static ColliderBody& BodyOf(const Collider& c) { return *c.body_; }
    // The collider's shape at its object's current pose; null when it has none.
    static const btCollisionObject* CurrentBody(const Collider& c);

    // Settings.
    Vector3 gravity = Vector3(0.0f, -9.81f, 0.0f);
    bool queriesHitTriggers = true;
    // A character controller's move whose inputs are bit for bit those of its last move
    // (where it starts, the motion, and every collider its sweeps could meet, unmoved) takes
    // that move's answer instead of sweeping again; see CharacterController::Move. Off only
    // to hold the kept answers to the swept ones.
    bool reuseUnchangedMoves = true;
    // Controllers' moves made, and how many of them took the last move's answer.
    struct MoveCounts {
        uint64_t made = 0;
        uint64_t reused = 0;
    } moveCounts;
    // Counts every change that may alter what a controller's sweep meets other than a
    // collider moving: a shape built, a solid collider joining or leaving the world, a
    // collider changing tree (its layer or trigger flag), the layer matrix.
    uint64_t solidChanges() const { return solidChanges_; }
    bool Ignores(int layer1, int layer2) const { return (ignore_[layer1] >> layer2) & 1u; }
    void SetIgnore(int layer1, int layer2, bool ignore);
    QueryFilter Filter(int layerMask, QueryTriggerInteraction triggers) const;

    // Queries (validated here, synced first). Results are filled only on a hit.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                 const QueryFilter& filter, RaycastHit* hit);
    // Raycast for each ray, from one broadphase walk over the box round them all.
    void RaycastEach(std::span<const Ray> rays, std::span<const float> maxDistances,
                     const QueryFilter& filter, std::span<RaycastHit> hits, std::span<bool> found);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance, const QueryFilter& filter);
    // The same hits into `hits` (emptied first), whose room is kept from call to call.
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                    const QueryFilter& filter, std::vector<RaycastHit>& hits);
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
    // A collider whose layer or trigger flag changed moves to the broadphase tree of its
    // new kind.
    void Rekey(Collider& c);
    // Rebuilds the broadphase trees; worth it after many colliders arrived at once.
    void Optimize() { broadphase_.Optimize(); }
    LayeredBroadphase& broadphase() { return broadphase_; }
    const LayeredBroadphase& broadphase() const { return broadphase_; }
    // The trees holding what a collider on `layer` meets: the layers the matrix does not
    // keep apart from it, their triggers too when `triggers` is set.
    uint64_t TreesMeeting(int layer, bool triggers) const {
        return LayeredBroadphase::TreesOf(~ignore_[layer], triggers);
    }

private:
    // Keep each body's copy of its broadphase entry and box (see ColliderBody::proxy).
    void EntryPlaced(btBroadphaseProxy& proxy) override;
    void EntryDropped(btBroadphaseProxy& proxy) override;
    static ColliderBody* BodyOfEntry(const btBroadphaseProxy& proxy);

    // Colliders in the world or waiting for a shape, by the transform they sit on: what a
    // moved transform (or one above it) must bring to its pose.
    void Watch(Collider& c);
    void Unwatch(Collider& c);
    // The list the collider noted, if no entry was erased since; null otherwise.
    std::vector<Collider*>* NotedList(const Collider& c) const;
    void Note(Collider& c, std::vector<Collider*>& list) const;
    // The collider sync (world_sync.cpp; what it keeps, and its invariant, in world_sync.h).
    std::vector<Watched>& CollidersUnder(const Transform& t);
    void SyncCollider(const Watched& w, std::vector<Collider*>& lost);
    // SyncCollider for a collider in one of `trees`; any other is deferred, and `w` notes it.
    void SyncOrDefer(Watched& w, uint64_t trees, std::vector<Collider*>& lost);
    void Defer(const Watched& w);
    // Brings the deferred colliders in `trees` to their pose.
    void SyncDeferred(uint64_t trees, std::vector<Collider*>& lost);
    void SyncTrees(Transform* mover, uint64_t trees);
    // Of the colliders in `due`, those a sync of `trees` may read.
    void PrefetchWatched(const std::vector<Watched>& due, uint64_t trees) const;
    // Takes the pose at `stamp` into the body: the shape built for the world scale, the
    // broadphase box left alone. With `reuse`, the basis comes from there when the rotation
    // matches it and goes there when not.
    // True when it built the shape anew.
    static bool PoseBody(const Collider& c, ColliderBody& body, const Transform& t, uint64_t stamp,
                         BuiltBasis* reuse = nullptr);
    // The broadphase box of a collider that moved.
    void UpdateBounds(ColliderBody& body);
    // Whether it left `mover`'s colliders out.
    bool SyncMoved(const std::vector<Transform*>& moved, const Transform* mover, uint64_t trees,
                   std::vector<Collider*>& lost);
    void SyncAll(uint64_t trees, std::vector<Collider*>& lost);

    Engine& engine_;
    // The world is the system the engine hands its transform slots to: what the sync keeps
    // per transform lies there (see ColliderSync).
    TransformSlotKey slots_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    LayeredBroadphase broadphase_;
    btCollisionWorld world_;

    std::vector<Collider*> active_;
    // Enabled but with nothing to collide with (an empty mesh, a scale of zero): they join
    // once a change gives them a shape.
    std::vector<Collider*> shapeless_;
    std::unordered_map<const Transform*, std::vector<Collider*>> watched_;
    // Entries of watched_ whose list is empty, kept for a switched-off collider's return.
    size_t idleWatches_ = 0;
    // Counts the entries of watched_ ever erased: a list a collider noted before the
    // latest erasure may be gone.
    uint64_t watchErasures_ = 0;
    static constexpr size_t kMaxIdleWatches = 256;
    void DropIdleWatches();
    // Room in the lists a step or a sync fills for tree `tree` and every tree in use (their
    // deferred colliders, the trigger pass's gathering, a RaycastAll's records) for every
    // collider in the world and every one prepared to come, so the first time that many are
    // in one tree at once asks the heap for nothing.
    void ReserveFor(int tree);
    std::array<uint32_t, LayeredBroadphase::kTrees> preparedIn_{};
    size_t prepared_ = 0;
    size_t roomFor_ = 0;  // how many colliders the lists have room for
    ColliderSync sync_;
    std::array<uint32_t, 32> ignore_{};
    uint64_t solidChanges_ = 0;
    TriggerTracker triggers_;
    // RaycastAll's gathering room, kept so that a warm query allocates nothing.
    std::vector<RayRecord> rayRecords_;
};

}  // namespace engine::physics_detail
