#include "engine/physics/bullet/triggers.h"

#include <algorithm>
#include <optional>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/bullet/world.h"

namespace engine::physics_detail {

namespace {

// Everything the trigger `self` overlaps and may pair with.
struct TriggerContacts : btCollisionWorld::ContactResultCallback {
    TriggerContacts(const World& world, const Collider& self) : world(world), self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Pairs(*ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    bool Pairs(const Collider& other) const {
        if (&other.gameObject() == &self.gameObject()) return false;
        // Two triggers meet once: the one with the lower id finds the pair.
        if (other.isTrigger() && other.GetInstanceID() < self.GetInstanceID()) return false;
        return !world.Ignores(self.gameObject().layer(), other.gameObject().layer());
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > 0) return 0;
        const btCollisionObject* mine = &World::BodyOf(self).object;
        Collider* other = ColliderOf(a->getCollisionObject() == mine ? b->getCollisionObject()
                                                                     : a->getCollisionObject());
        if (found.empty() || found.back() != other) found.push_back(other);
        return 0;
    }

    const World& world;
    const Collider& self;
    std::vector<Collider*> found;
};

// The objects whose boxes overlap the trigger's box, in the broadphase.
struct BoxCandidates : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*> found;
};

// Whether two convex shapes overlap, margins included. A trigger only needs the yes or no,
// not the contact a collision pass works out (for a sphere in a hull that is a penetration
// search each step): the distance between the shapes' cores against their margins tells.
// Empty when the test cannot tell and the full contact test must.
std::optional<bool> ConvexOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return std::nullopt;
    const auto* ca = static_cast<const btConvexShape*>(sa);
    const auto* cb = static_cast<const btConvexShape*>(sb);
    if (sa->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        sb->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar reach = ca->getMargin() + cb->getMargin();  // a sphere is all margin
        return (a.getWorldTransform().getOrigin() - b.getWorldTransform().getOrigin()).length2() <=
               reach * reach;
    }
    btVector3 guess = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
    if (guess.length2() < SIMD_EPSILON) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(ca, a.getWorldTransform(), cb, b.getWorldTransform(), guess, r))
        return r.distance <= ca->getMargin() + cb->getMargin();
    if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    return std::nullopt;
}

// Whether the box `outer` holds all of the axis-aligned box lo..hi. Anything inside that
// box then lies inside the box collider, so the pair overlaps without a narrowphase test: a
// large volume round a crowd holds nearly everything it meets, and this spares each of those
// a distance search.
bool Holds(const btCollisionObject& outer, const btVector3& lo, const btVector3& hi) {
    const btCollisionShape* shape = outer.getCollisionShape();
    if (!shape || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform& pose = outer.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 center = (lo + hi) * btScalar(0.5);
    const btVector3 extent = (hi - lo) * btScalar(0.5);
    // In the box's own axes: the box's centre offset and how far the box reaches along each.
    const btVector3 offset = (center - pose.getOrigin()) * basis;
    for (int i = 0; i < 3; ++i) {
        const btVector3 axis = basis.getColumn(i);
        const btScalar reach = btFabs(axis.x()) * extent.x() + btFabs(axis.y()) * extent.y() +
                               btFabs(axis.z()) * extent.z();
        if (btFabs(offset[i]) + reach > half[i]) return false;
    }
    return true;
}

// Whether either convex collider's box lies inside the other, when that other is a box.
bool OneHoldsTheOther(const btCollisionObject& a, const btVector3& aLo, const btVector3& aHi,
                      const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return false;
    // The shape's own bounds, not the broadphase's padded ones: a body standing on the floor
    // reaches just down to the bottom of a volume set on that floor.
    btVector3 bLo, bHi;
    sb->getAabb(b.getWorldTransform(), bLo, bHi);
    return Holds(a, bLo, bHi) || Holds(b, aLo, aHi);
}

bool Present(const Ref<Collider>& c) {
    return c && World::InWorld(*c);
}

// Sends one report to every enabled component of `side`'s object. Stops as soon as either
// collider has left the world, since a collider that leaves does so silently.
void Tell(const Ref<Collider>& side, const Ref<Collider>& other, bool enter) {
    std::vector<Ref<Component>> listeners;
    for (const auto& c : side->gameObject().components()) listeners.emplace_back(c.get());
    for (const Ref<Component>& listener : listeners) {
        if (!Present(side) || !Present(other)) return;
        if (!listener || !listener->isActiveAndEnabled()) continue;
        if (enter)
            listener->OnTriggerEnter(*other);
        else
            listener->OnTriggerExit(*other);
    }
}

}  // namespace

void TriggerTracker::FindPairs(World& world, std::vector<Pair>& out) const {
    out.clear();
    for (Collider* trigger : world.colliders()) {
        if (!trigger->isTrigger()) continue;
        TriggerContacts contacts(world, *trigger);
        btCollisionObject& mine = World::BodyOf(*trigger).object;
        if (!mine.getCollisionShape()) continue;
        btVector3 lo, hi;
        mine.getCollisionShape()->getAabb(mine.getWorldTransform(), lo, hi);
        BoxCandidates boxes;
        world.bullet().getBroadphase()->aabbTest(lo, hi, boxes);
        for (const btCollisionObject* object : boxes.found) {
            if (object == &mine) continue;
            Collider* other = ColliderOf(object);
            if (!other || !contacts.Pairs(*other)) continue;
            if (OneHoldsTheOther(mine, lo, hi, *object)) {
                contacts.found.push_back(other);
                continue;
            }
            if (const std::optional<bool> overlap = ConvexOverlap(mine, *object)) {
                if (*overlap) contacts.found.push_back(other);
            } else {
                world.bullet().contactPairTest(&mine, const_cast<btCollisionObject*>(object),
                                               contacts);
            }
        }
        for (Collider* other : contacts.found) {
            const int64_t a = trigger->GetInstanceID();
            const int64_t b = other->GetInstanceID();
            out.push_back(a < b ? Pair{a, b, trigger, other} : Pair{b, a, other, trigger});
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void TriggerTracker::Step(World& world) {
    world.Sync();
    FindPairs(world, found_);
    std::vector<Pair> exits;
    std::vector<Pair> enters;
    std::set_difference(pairs_.begin(), pairs_.end(), found_.begin(), found_.end(),
                        std::back_inserter(exits));
    std::set_difference(found_.begin(), found_.end(), pairs_.begin(), pairs_.end(),
                        std::back_inserter(enters));
    pairs_.swap(found_);
    if (exits.empty() && enters.empty()) return;

    // Handlers may disable or destroy colliders as the reports go out: hold them weakly and
    // check before each one.
    struct Report {
        Ref<Collider> low;
        Ref<Collider> high;
        bool enter;
    };
    std::vector<Report> reports;
    reports.reserve(exits.size() + enters.size());
    for (const Pair& p : exits) reports.push_back({p.low, p.high, false});
    for (const Pair& p : enters) reports.push_back({p.low, p.high, true});
    for (const Report& r : reports) {
        if (!Present(r.low) || !Present(r.high)) continue;
        Tell(r.low, r.high, r.enter);
        if (!Present(r.low) || !Present(r.high)) continue;
        Tell(r.high, r.low, r.enter);
    }
}

void TriggerTracker::Forget(const Collider& c) {
    std::erase_if(pairs_, [&](const Pair& p) { return p.low == &c || p.high == &c; });
}

}  // namespace engine::physics_detail
