// Ray, sweep and overlap queries of the collision world.

#include <algorithm>
#include <array>
#include <optional>

#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/ray_test.h"
#include "engine/physics/bullet/tree_walk.h"
#include "engine/physics/bullet/world.h"

namespace engine::physics_detail {

namespace {

// Bullet's base class shrinks its closest fraction with each accepted hit, so one callback ends up
// holding the nearest of the candidates it is shown.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, const QueryFilter& filter)
        : ClosestRayResultCallback(from, to), filter(filter) {}
    // Replaces Bullet's own group and mask test, which would read the mask bits differently from
    // QueryFilter.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    QueryFilter filter;
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, const QueryFilter& filter)
        : ClosestConvexResultCallback(from, to), filter(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    QueryFilter filter;
};

using Nearest = RayRecord;

// Keeps the nearest hit of `collider` and returns how far that collider still needs
// searching (a mesh stops looking at triangles behind it).
btScalar Record(std::vector<Nearest>& hits, Collider* collider, btScalar fraction,
                const btVector3& point, const btVector3& normal) {
    // One record per collider, found by a linear search. If a collider is hit at 0.6, then 0.4,
    // then 0.5, the calls return 0.6, 0.4 and 0.4, and the record keeps the point and normal of
    // the 0.4 hit.
    for (Nearest& h : hits) {
        if (h.collider != collider) continue;
        if (fraction < h.fraction) h = {collider, fraction, point, normal};
        return h.fraction;
    }
    hits.push_back({collider, fraction, point, normal});
    return fraction;
}

// Unlike ClosestRay it leaves m_closestHitFraction alone: a hit on one collider must not hide the
// colliders behind it. Only the value returned from Record narrows the search, and that value
// belongs to a single collider.
struct AllRays : btCollisionWorld::RayResultCallback {
    AllRays(const btVector3& from, const btVector3& to, const QueryFilter& filter,
            std::vector<Nearest>& hits)
        : from(from), to(to), filter(filter), hits(hits) {
        // The list is borrowed from the caller and may still hold the last query's records;
        // clearing it keeps its capacity.
        hits.clear();
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_collisionObject = r.m_collisionObject;
        // Some shapes report the normal in the object's own space. Turning it by the object's
        // basis makes records comparable whichever way it came.
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 point;
        // Ray results carry no point, only a fraction: from x = 0 to x = 10, a fraction of 0.25
        // gives x = 2.5.
        point.setInterpolate3(from, to, r.m_hitFraction);
        return Record(hits, ColliderOf(r.m_collisionObject), r.m_hitFraction, point, normal);
    }
    btVector3 from, to;
    QueryFilter filter;
    std::vector<Nearest>& hits;
};

struct AllSweeps : btCollisionWorld::ConvexResultCallback {
    AllSweeps(const QueryFilter& filter, const std::vector<Collider*>& skip)
        : filter(filter), skip(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!filter.Accepts(proxy)) return false;
        // The filter has already turned down what it can from the proxy alone, so the collider is
        // only looked up for candidates that passed.
        Collider* c = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return !std::binary_search(skip.begin(), skip.end(), c);
    }
    // Despite its name, m_hitPointLocal is in world space for a convex sweep, so it is stored as
    // it comes; only the normal may need turning.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Record(hits, ColliderOf(r.m_hitCollisionObject), r.m_hitFraction, r.m_hitPointLocal,
                      normal);
    }
    QueryFilter filter;
    // Sorted by address, as the binary search compares plain pointers. Held by reference, so the
    // list must outlive the sweep and stay unchanged during it.
    const std::vector<Collider*>& skip;  // sorted
    std::vector<Nearest> hits;
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(const btCollisionObject* probe, const QueryFilter& filter)
        : probe(probe), filter(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports near misses within its contact margin; only real overlaps count.
        if (point.getDistance() > 0) return 0;
        // Bullet may hand over the pair in either order, so the collider is whichever side is not
        // the probe.
        const btCollisionObject* other =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        Collider* c = ColliderOf(other);
        // A pair often yields several contact points in a row. This drops the adjacent repeats
        // cheaply; Overlap removes the rest.
        if (found.empty() || found.back() != c) found.push_back(c);
        return 0;
    }
    const btCollisionObject* probe;
    QueryFilter filter;
    std::vector<Collider*> found;
};

// What the filter accepts among the broadphase entries whose boxes meet a box.
struct Candidates : btBroadphaseAabbCallback {
    Candidates(const QueryFilter& filter, std::vector<const btBroadphaseProxy*>& found)
        : filter(filter), found(found) {
        found.clear();
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (filter.Accepts(proxy)) found.push_back(proxy);
        return true;
    }
    QueryFilter filter;
    std::vector<const btBroadphaseProxy*>& found;
};

// An order that does not depend on where colliders lie in memory, used to settle ties and to
// arrange overlap results.
bool ById(const Collider* a, const Collider* b) {
    return a->GetInstanceID() < b->GetInstanceID();
}

// A usable query direction and length, or false for input that can only give nonsense.
bool Prepare(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& unit) {
    // Written as !(x >= 0) so that NaN is refused along with negatives. Infinity passes, to be cut
    // down by Reach, and so does zero, which callers handle in their own way.
    if (!IsFinite(origin) || !IsFinite(direction) || !(maxDistance >= 0.0f)) return false;
    unit = direction.normalized();
    return unit != Vector3::zero();
}

// `length` must be the length the query was really cast over, not the caller's maxDistance: a
// fraction of 0.25 over 20 units is a distance of 5.
RaycastHit ToHit(const Nearest& n, float length) {
    RaycastHit hit;
    hit.point = FromBt(n.point);
    hit.normal = FromBt(n.normal).normalized();
    hit.distance = n.fraction * length;
    hit.collider = n.collider;
    return hit;
}

void SortHits(std::vector<Nearest>& found) {
    std::sort(found.begin(), found.end(), [](const Nearest& a, const Nearest& b) {
        // Equal fractions fall back to the instance id, so colliders hit at the same distance come
        // out in an order independent of the broadphase walk.
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return ById(a.collider, b.collider);
    });
}

std::vector<RaycastHit> SortedHits(std::vector<Nearest>& found, float length) {
    SortHits(found);
    std::vector<RaycastHit> out;
    out.reserve(found.size());
    for (const Nearest& n : found) out.push_back(ToHit(n, length));
    return out;
}

}  // namespace

bool World::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                    const QueryFilter& filter, RaycastHit* hit) {
    Vector3 dir;
    if (!Prepare(origin, direction, maxDistance, dir) || maxDistance == 0.0f) return false;
    // Has to come before Reach and the walk, since both depend on where the colliders are now.
    SyncFor(filter);
    // An infinite maxDistance becomes finite here: with a reach of 50 the ray is 50 long. An empty
    // world gives 0 and ends the query on the next line.
    const float length = std::min(maxDistance, Reach(origin));
    if (length <= 0.0f) return false;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    ClosestRay cb(from, to, filter);
    // A named local, so it lives until the function returns and spans the ray test below.
    const LayeredBroadphase::Walk walk(broadphase_, filter.Trees());
    RayTest(world_, from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        hit->point = FromBt(cb.m_hitPointWorld);
        hit->normal = FromBt(cb.m_hitNormalWorld).normalized();
        hit->distance = cb.m_closestHitFraction * length;
        hit->collider = ColliderOf(cb.m_collisionObject);
    }
    return true;
}

void World::RaycastEach(std::span<const Ray> rays, std::span<const float> maxDistances,
                        const QueryFilter& filter, std::span<RaycastHit> hits,
                        std::span<bool> found) {
    // One sync serves all the rays, as they share a filter and nothing moves between them.
    SyncFor(filter);
    struct Segment {
        btVector3 from, to;
        btVector3 lo, hi;  // the segment's box, the broadphase's cull for a ray alone
        float length;
    };
    // The shortest span decides; entries beyond it are left untouched, in `found` too.
    const size_t count = std::min({rays.size(), maxDistances.size(), hits.size(), found.size()});
    // The feet and the ground under a body come a few at a time, at every step.
    constexpr size_t kFew = 4;
    std::array<Segment, kFew> fewSegments;
    // Stays empty, and so asks the heap for nothing, for up to four rays; five rays use the vector
    // and leave the array idle.
    std::vector<Segment> manySegments(count > kFew ? count : 0);
    const std::span<Segment> segments = count > kFew
                                            ? std::span<Segment>(manySegments)
                                            : std::span<Segment>(fewSegments.data(), count);
    // Starts inside out, so the first segment's setMin and setMax replace both corners whatever
    // its coordinates.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        found[i] = false;
        Segment& s = segments[i];
        // Zero marks a ray that takes no part. It is set before the checks that may skip the rest,
        // because the array's segments start uninitialised and the later loops go by this length.
        s.length = 0;
        Vector3 dir;
        const Vector3& origin = rays[i].origin;
        if (!Prepare(origin, rays[i].direction, maxDistances[i], dir) || maxDistances[i] == 0.0f)
            continue;
        const float length = std::min(maxDistances[i], Reach(origin));
        if (length <= 0.0f) continue;
        s.from = ToBt(origin);
        s.to = ToBt(origin + dir * length);
        s.length = length;
        s.lo = s.from;
        s.hi = s.from;
        // Taken per component: from (0, 5, 0) to (3, 0, 0) the box runs from (0, 0, 0) to (3, 5,
        // 0).
        s.lo.setMin(s.to);
        s.hi.setMax(s.to);
        lo.setMin(s.lo);
        hi.setMax(s.hi);
        any = true;
    }
    // With no usable ray the common box is still inside out and must not reach the walk.
    if (!any) return;
    // Each ray meets the candidates in the walk's order, as a walk of its own would.
    std::array<std::optional<ClosestRay>, kFew> fewRays;
    std::vector<std::optional<ClosestRay>> manyRays(count > kFew ? count : 0);
    const std::span<std::optional<ClosestRay>> callbacks =
        count > kFew ? std::span<std::optional<ClosestRay>>(manyRays)
                     : std::span<std::optional<ClosestRay>>(fewRays.data(), count);
    // Only usable rays get a callback; the others stay empty optionals, which the last loop checks
    // before reading.
    for (size_t i = 0; i < count; ++i)
        if (segments[i].length > 0.0f)
            callbacks[i].emplace(segments[i].from, segments[i].to, filter);
    ForEachEntryMeeting(broadphase_, filter.Trees(), lo, hi, [&](const btBroadphaseProxy* proxy) {
        if (!filter.Accepts(proxy)) return;
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        for (size_t i = 0; i < count; ++i) {
            const Segment& s = segments[i];
            if (s.length <= 0.0f) continue;
            // The common box can take in far more than a single ray's does: a collider midway
            // between two distant rays meets it but neither segment's box, and is dropped here
            // before the costlier shape test.
            if (!TestAabbAgainstAabb2(s.lo, s.hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
            RayTestObject(s.from, s.to, object, *callbacks[i]);
        }
    });
    for (size_t i = 0; i < count; ++i) {
        if (!callbacks[i] || !callbacks[i]->hasHit()) continue;
        const ClosestRay& cb = *callbacks[i];
        found[i] = true;
        RaycastHit& hit = hits[i];
        hit.point = FromBt(cb.m_hitPointWorld);
        hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
        // Each ray has its own length, so its fraction must be scaled by that one.
        hit.distance = cb.m_closestHitFraction * segments[i].length;
        hit.collider = ColliderOf(cb.m_collisionObject);
    }
}

std::vector<RaycastHit> World::RaycastAll(const Vector3& origin, const Vector3& direction,
                                          float maxDistance, const QueryFilter& filter) {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, maxDistance, filter, hits);
    return hits;
}

void World::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                       const QueryFilter& filter, std::vector<RaycastHit>& hits) {
    // Emptied before the input is checked, so a refused query leaves no hits from an earlier call.
    hits.clear();
    Vector3 dir;
    if (!Prepare(origin, direction, maxDistance, dir) || maxDistance == 0.0f) return;
    SyncFor(filter);
    const float length = std::min(maxDistance, Reach(origin));
    if (length <= 0.0f) return;
    // The records live in the world's shared rayRecords_, so two RaycastAll calls on one world
    // must not overlap in time.
    AllRays cb(ToBt(origin), ToBt(origin + dir * length), filter, rayRecords_);
    const LayeredBroadphase::Walk walk(broadphase_, filter.Trees());
    RayTest(world_, cb.from, cb.to, cb);
    SortHits(rayRecords_);
    for (const Nearest& n : rayRecords_) hits.push_back(ToHit(n, length));
}

bool World::ConvexCast(const btConvexShape& shape, const Vector3& origin,
                       const Quaternion& rotation, const Vector3& direction, float maxDistance,
                       const QueryFilter& filter, RaycastHit* hit) {
    Vector3 dir;
    if (!Prepare(origin, direction, maxDistance, dir) || maxDistance == 0.0f) return false;
    SyncFor(filter);
    btVector3 shapeMin, shapeMax;
    shape.getAabb(btTransform::getIdentity(), shapeMin, shapeMax);
    // Reach is measured from the origin, but the shape extends around it, so the diagonal of its
    // box is added: a reach of 30 and a 1 by 2 by 2 box allow 33. In an empty world the length is
    // therefore still above zero, and the sweep simply finds nothing.
    const float length =
        std::min(maxDistance, Reach(origin) + FromBt(shapeMax - shapeMin).magnitude());
    if (length <= 0.0f) return false;
    const btTransform from = Pose(origin, rotation);
    // Both ends share one rotation, so the shape slides without turning.
    const btTransform to = Pose(origin + dir * length, rotation);
    ClosestSweep cb(from.getOrigin(), to.getOrigin(), filter);
    const LayeredBroadphase::Walk walk(broadphase_, filter.Trees());
    world_.convexSweepTest(&shape, from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        hit->point = FromBt(cb.m_hitPointWorld);
        hit->normal = FromBt(cb.m_hitNormalWorld).normalized();
        hit->distance = cb.m_closestHitFraction * length;
        hit->collider = ColliderOf(cb.m_hitCollisionObject);
    }
    return true;
}

std::vector<RaycastHit> World::SphereCastAll(const Vector3& origin, float radius,
                                             const Vector3& direction, float maxDistance,
                                             const QueryFilter& filter) {
    Vector3 dir;
    // A maxDistance of zero is let through, unlike in the other casts: the colliders overlapping
    // the sphere at its start are still reported.
    if (!Prepare(origin, direction, maxDistance, dir) || !(radius > 0.0f) || !std::isfinite(radius))
        return {};
    const btSphereShape sphere(radius);
    // Overlap also does the sync for this query, so it must stay ahead of Reach and the sweep.
    std::vector<Collider*> inside = Overlap(sphere, origin, Quaternion::identity(), filter);
    std::vector<RaycastHit> out;
    out.reserve(inside.size());
    // Colliders already touched at the start have no meaningful point of impact. They get distance
    // 0, the origin as point and a normal facing back along the cast, in instance id order.
    for (Collider* c : inside) {
        RaycastHit h;
        h.point = origin;
        h.normal = -dir;
        h.distance = 0.0f;
        h.collider = c;
        out.push_back(h);
    }
    // The margin is the sphere's diameter: radius 0.5 and a reach of 10 allow a sweep of 11.
    const float length = std::min(maxDistance, Reach(origin) + 2.0f * radius);
    if (length <= 0.0f) return out;
    // Reordered by address for the binary search in AllSweeps. This must follow the loop above,
    // which relies on the id order Overlap returned.
    std::sort(inside.begin(), inside.end());
    AllSweeps cb(filter, inside);
    const LayeredBroadphase::Walk walk(broadphase_, filter.Trees());
    world_.convexSweepTest(&sphere, Pose(origin), Pose(origin + dir * length), cb);
    // The swept hits exclude the colliders in `inside`, so no collider appears twice. They follow
    // nearest first, which keeps the whole list in ascending distance.
    for (RaycastHit& h : SortedHits(cb.hits, length)) out.push_back(std::move(h));
    return out;
}

std::vector<Collider*> World::Overlap(const btConvexShape& shape, const Vector3& position,
                                      const Quaternion& rotation, const QueryFilter& filter) {
    SyncFor(filter);
    // A temporary object that is never added to the world. Bullet's setter wants a non-const
    // shape, hence the cast.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(Pose(position, rotation));
    Overlaps cb(&probe, filter);
    const LayeredBroadphase::Walk walk(broadphase_, filter.Trees());
    world_.contactTest(&probe, cb);
    // Sorting brings repeats of a collider together, which std::unique needs: A, B, A becomes A,
    // A, B and then A, B.
    std::sort(cb.found.begin(), cb.found.end(), ById);
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    // A member of a local is not moved implicitly on return; without std::move the vector would be
    // copied.
    return std::move(cb.found);
}

}  // namespace engine::physics_detail
