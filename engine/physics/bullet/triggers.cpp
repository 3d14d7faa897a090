#include "engine/physics/bullet/triggers.h"

#include <algorithm>
#include <optional>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/bullet/hull_overlap.h"
#include "engine/physics/bullet/shape_overlap.h"
#include "engine/physics/bullet/world.h"

namespace engine::physics_detail {

namespace {

// Everything the trigger `self` overlaps and may pair with.
struct TriggerContacts : btCollisionWorld::ContactResultCallback {
    TriggerContacts(const World& world, const Collider& self, std::vector<Collider*>& found)
        : world(world), self(self), found(found) {}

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
    std::vector<Collider*>& found;
};

// The objects whose boxes overlap `bounds` in one of the broadphase's trees, walked with a
// stack the caller keeps, so that asking costs no allocation.
void BoxCandidates(const btDbvt& tree, const btDbvtVolume& bounds,
                   std::vector<const btDbvtNode*>& stack,
                   std::vector<const btCollisionObject*>& out) {
    if (!tree.m_root) return;
    stack.assign(1, tree.m_root);
    while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (!Intersect(node->volume, bounds)) continue;
        if (node->isinternal()) {
            stack.push_back(node->childs[0]);
            stack.push_back(node->childs[1]);
        } else {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
    }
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

// Whether two convex shapes overlap, margins included; `aLo`..`aHi` bound `a`. A trigger
// only needs the yes or no, not the contact a collision pass works out (for a sphere in a
// hull that is a penetration search each step): spheres, capsules and boxes answer in closed
// form, a box holding the other answers at once, and otherwise the distance between the
// shapes' cores against their margins tells. Empty when the test cannot tell and the full
// contact test must.
std::optional<bool> ConvexOverlap(const btCollisionObject& a, const btVector3& aLo,
                                  const btVector3& aHi, const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return std::nullopt;
    if (const std::optional<bool> known = ShapesOverlap(a, b)) return known;
    if (const std::optional<bool> hull = HullSphereOverlap(a, b)) return hull;
    if (OneHoldsTheOther(a, aLo, aHi, b)) return true;
    const auto* ca = static_cast<const btConvexShape*>(sa);
    const auto* cb = static_cast<const btConvexShape*>(sb);
    btVector3 guess = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
    if (guess.length2() < SIMD_EPSILON) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(ca, a.getWorldTransform(), cb, b.getWorldTransform(), guess, r))
        return r.distance <= ca->getMargin() + cb->getMargin();
    if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    return std::nullopt;
}

bool Present(const Ref<Collider>& c) {
    return c && World::InWorld(*c);
}

// Sends one report to every enabled component of `side`'s object. Stops as soon as either
// collider has left the world, since a collider that leaves does so silently.
void Tell(const Ref<Collider>& side, const Ref<Collider>& other, bool enter,
          std::vector<Ref<Component>>& listeners) {
    listeners.clear();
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

void TriggerTracker::FindPairs(World& world, std::vector<Pair>& out) {
    out.clear();
    const auto& broadphase = static_cast<const btDbvtBroadphase&>(*world.bullet().getBroadphase());
    for (Collider* trigger : world.colliders()) {
        if (!trigger->isTrigger()) continue;
        btCollisionObject& mine = World::BodyOf(*trigger).object;
        if (!mine.getCollisionShape()) continue;
        contacts_.clear();
        TriggerContacts contacts(world, *trigger, contacts_);
        btVector3 lo, hi;
        mine.getCollisionShape()->getAabb(mine.getWorldTransform(), lo, hi);
        const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
        candidates_.clear();
        for (const btDbvt& tree : broadphase.m_sets)
            BoxCandidates(tree, bounds, stack_, candidates_);
        for (const btCollisionObject* object : candidates_) {
            if (object == &mine) continue;
            Collider* other = ColliderOf(object);
            if (!other || !contacts.Pairs(*other)) continue;
            if (const std::optional<bool> overlap = ConvexOverlap(mine, lo, hi, *object)) {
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
    // Nothing runs the broadphase's own pair pass, which is what rebalances its tree as
    // things move: reinsert a few leaves each step as that pass would, so the trees the
    // triggers walk stay shallow however long the level has been moving.
    auto& broadphase = static_cast<btDbvtBroadphase&>(*world.bullet().getBroadphase());
    for (btDbvt& tree : broadphase.m_sets) tree.optimizeIncremental(1 + tree.m_leaves / 100);
    FindPairs(world, found_);
    exits_.clear();
    enters_.clear();
    std::set_difference(pairs_.begin(), pairs_.end(), found_.begin(), found_.end(),
                        std::back_inserter(exits_));
    std::set_difference(found_.begin(), found_.end(), pairs_.begin(), pairs_.end(),
                        std::back_inserter(enters_));
    pairs_.swap(found_);
    if (exits_.empty() && enters_.empty()) return;

    // Handlers may disable or destroy colliders as the reports go out: hold them weakly and
    // check before each one.
    reports_.clear();
    for (const Pair& p : exits_) reports_.push_back({p.low, p.high, false});
    for (const Pair& p : enters_) reports_.push_back({p.low, p.high, true});
    for (const Report& r : reports_) {
        if (!Present(r.low) || !Present(r.high)) continue;
        Tell(r.low, r.high, r.enter, listeners_);
        if (!Present(r.low) || !Present(r.high)) continue;
        Tell(r.high, r.low, r.enter, listeners_);
    }
    // Let go of the colliders now rather than at the next report.
    reports_.clear();
    listeners_.clear();
}

void TriggerTracker::Forget(const Collider& c) {
    std::erase_if(pairs_, [&](const Pair& p) { return p.low == &c || p.high == &c; });
}

}  // namespace engine::physics_detail
