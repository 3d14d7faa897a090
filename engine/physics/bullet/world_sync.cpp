// The collider sync of World: see world_sync.h for what it keeps and promises.
#include "engine/physics/bullet/world_sync.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world.h"

namespace engine::physics_detail {

namespace {

// A collider that moves gets a box this much larger than its shape in the broadphase, and
// the tree is only touched again once the shape leaves that box: moving a leaf in the tree
// costs more than any query saves by a tight box, and queries test the shapes anyway.
constexpr btScalar kMovingPad = 0.25f;
// What moves keeps going the way it went: the box reaches this much further on the side it
// left its last box by, so a walk in one direction leaves it a third as often. Its leaf is
// moved in the tree less often still, and the larger box costs the queries next to nothing.
constexpr btScalar kLeadPad = 0.5f;

// Every cache line the `bytes` from `at` lie on.
void Prefetch(const void* at, size_t bytes) {
    if (!at) return;
    constexpr uintptr_t kLine = 64;
    const uintptr_t first = reinterpret_cast<uintptr_t>(at) & ~(kLine - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(at) + bytes;
    for (uintptr_t line = first; line < end; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace

uint64_t ChainStamp(const Transform& t) {
    uint64_t stamp = 0;
    for (const Transform* p = &t; p; p = p->parent()) stamp = std::max(stamp, p->changeStamp());
    return stamp;
}

ColliderBody* World::BodyOfEntry(const btBroadphaseProxy& proxy) {
    // Every entry is a collider's; its body is the one whose object the entry stands for.
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    Collider* c = object ? ColliderOf(object) : nullptr;
    if (!c || !c->body_ || &c->body_->object != object) return nullptr;
    return c->body_.get();
}

void World::EntryPlaced(btBroadphaseProxy& proxy) {
    if (ColliderBody* body = BodyOfEntry(proxy)) {
        const int tree =
            LayeredBroadphase::TreeOf(proxy.m_collisionFilterGroup, proxy.m_collisionFilterMask);
        if (body->proxy != &proxy || tree != body->tree) ++sync_.entryChanges;
        body->proxy = &proxy;
        body->boxLo = proxy.m_aabbMin;
        body->boxHi = proxy.m_aabbMax;
        // A deferred body whose layer changed is due in its new tree.
        if (body->deferredSlot != ColliderBody::kNotDeferred && tree != body->tree) {
            Watched& entry = sync_.deferred[static_cast<size_t>(body->tree)][body->deferredSlot];
            const Watched moved = entry;
            entry.collider = nullptr;
            body->deferredSlot = ColliderBody::kNotDeferred;
            body->tree = tree;
            Defer(moved);
        }
        body->tree = tree;
    }
}

void World::EntryDropped(btBroadphaseProxy& proxy) {
    if (ColliderBody* body = BodyOfEntry(proxy); body && body->proxy == &proxy) {
        body->proxy = nullptr;
        ++sync_.entryChanges;
    }
}

namespace {

// How the box of `shape` at a pose follows from its box at its own origin; see
// ColliderBody::Bound. The kinds named work their box out just so, from these numbers.
ColliderBody::Bound BoundOf(const btCollisionShape& shape, Vector3& localHalf) {
    using Bound = ColliderBody::Bound;
    Bound bound = Bound::AskShape;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE:
            bound = Bound::Turned;
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            bound = Bound::Unturned;
            break;
        default:
            return Bound::AskShape;
    }
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    localHalf = FromBt(hi);
    return bound;
}

}  // namespace

void World::UpdateBounds(ColliderBody& body) {
    btCollisionObject& object = body.object;
    const btTransform& pose = object.getWorldTransform();
    btVector3 lo, hi;
    switch (body.bound) {
        case ColliderBody::Bound::Turned: {
            // btTransformAabb with no margin, step for step, keeping the half size.
            const btVector3 half = ToBt(body.localHalf) + btVector3(0, 0, 0);
            const btMatrix3x3 turned = pose.getBasis().absolute();
            body.shapeExtent = half.dot3(turned[0], turned[1], turned[2]);
            body.shapeExtentKnown = true;
            lo = pose.getOrigin() - body.shapeExtent;
            hi = pose.getOrigin() + body.shapeExtent;
            break;
        }
        case ColliderBody::Bound::Unturned:
            body.shapeExtent = ToBt(body.localHalf);
            body.shapeExtentKnown = true;
            lo = pose.getOrigin() - body.shapeExtent;
            hi = pose.getOrigin() + body.shapeExtent;
            break;
        case ColliderBody::Bound::AskShape:
            body.shape->getAabb(pose, lo, hi);
            break;
    }
    // As Bullet's own update: contacts are looked for a little way out.
    const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold,
                          gContactBreakingThreshold);
    lo -= reach;
    hi += reach;
    btBroadphaseProxy* proxy = body.proxy;
    if (!proxy) return;  // not in the world: nothing to move
    const btVector3& boxLo = body.boxLo;
    const btVector3& boxHi = body.boxHi;
    if (boxLo.x() <= lo.x() && boxLo.y() <= lo.y() && boxLo.z() <= lo.z() && hi.x() <= boxHi.x() &&
        hi.y() <= boxHi.y() && hi.z() <= boxHi.z())
        return;
    // The side it left by, from the middle of the old box to the middle of the shape's.
    const btVector3 shift = (lo + hi) - (boxLo + boxHi);
    btVector3 newLo = lo - btVector3(kMovingPad, kMovingPad, kMovingPad);
    btVector3 newHi = hi + btVector3(kMovingPad, kMovingPad, kMovingPad);
    for (int axis = 0; axis < 3; ++axis) {
        if (shift[axis] > 0) newHi[axis] += kLeadPad;
        if (shift[axis] < 0) newLo[axis] -= kLeadPad;
    }
    broadphase_.Move(proxy, newLo, newHi, &dispatcher_);
    body.boxLo = proxy->m_aabbMin;
    body.boxHi = proxy->m_aabbMax;
}

void World::SyncCollider(const Watched& w, std::vector<Collider*>& lost) {
    if (ChainStamp(*w.transform) <= w.body->syncedStamp) return;
    Collider& c = *w.collider;
    // A collider is in the world exactly while its body has a broadphase entry; asking the
    // body spares a look at the collider itself.
    if (!w.body->proxy) {
        Add(c);  // waiting for a shape: a new scale may give it one
        return;
    }
    if (PoseBody(c, *w.body, *w.transform, engine_.poseStamp(), &sync_.builtBasis)) ++solidChanges_;
    if (w.body->shape)
        UpdateBounds(*w.body);
    else
        lost.push_back(&c);
}

void World::SyncOrDefer(Watched& w, uint64_t trees, std::vector<Collider*>& lost) {
    const ColliderBody& body = *w.body;
    // One without an entry is in no tree yet: syncing it is what may put it in one.
    if (body.proxy && ((trees >> body.tree) & 1u) == 0) {
        Defer(w);
        w.tree = body.tree;
        w.deferredRound = sync_.deferredRounds[static_cast<size_t>(body.tree)];
    } else {
        SyncCollider(w, lost);
    }
}

void World::Defer(const Watched& w) {
    ColliderBody& body = *w.body;
    if (body.deferredSlot != ColliderBody::kNotDeferred) return;
    std::vector<Watched>& list = sync_.deferred[static_cast<size_t>(body.tree)];
    body.deferredSlot = static_cast<uint32_t>(list.size());
    list.push_back(w);
    sync_.deferredTrees |= uint64_t{1} << body.tree;
}

void World::SyncDeferred(uint64_t trees, std::vector<Collider*>& lost) {
    // Tree by tree, so a sync never looks at what it leaves behind.
    for (uint64_t due = sync_.deferredTrees & trees; due != 0; due &= due - 1) {
        const int tree = std::countr_zero(due);
        sync_.deferredTrees &= ~(uint64_t{1} << tree);
        ++sync_.deferredRounds[static_cast<size_t>(tree)];
        std::vector<Watched>& list = sync_.deferred[static_cast<size_t>(tree)];
        // Syncing never defers, so nothing joins the list while it is walked.
        for (const Watched& w : list) {
            if (!w.collider) continue;  // left the world meanwhile
            w.body->deferredSlot = ColliderBody::kNotDeferred;
            SyncCollider(w, lost);
        }
        list.clear();
    }
}

std::vector<Watched>& World::CollidersUnder(const Transform& t) {
    // Lists of transforms long gone would pile up: start afresh now and then.
    if (sync_.under.size() > ColliderSync::kMaxKeptSubtrees + 2 * watched_.size()) {
        sync_.under.clear();
        sync_.noteRound = slots_.NewRound();
    }
    // Entries of sync_.under never move while it is not cleared.
    TransformSlot& slot = slots_[t];
    if (slot.round != sync_.noteRound) {
        slot.note = &sync_.under[&t];
        slot.round = sync_.noteRound;
    }
    Subtree& kept = *static_cast<Subtree*>(slot.note);
    if (kept.stamp == t.subtreeStamp()) {
        if (kept.entryChanges != sync_.entryChanges) {
            kept.entryChanges = sync_.entryChanges;
            for (Watched& w : kept.colliders) w.tree = Watched::kTreeUnknown;
        }
        return kept.colliders;
    }
    kept.stamp = t.subtreeStamp();
    kept.entryChanges = sync_.entryChanges;
    kept.colliders.clear();
    sync_.walk.assign(1, &t);
    while (!sync_.walk.empty()) {
        const Transform* at = sync_.walk.back();
        sync_.walk.pop_back();
        if (slots_[*at].count > 0)
            if (const auto w = watched_.find(at); w != watched_.end())
                for (Collider* c : w->second) kept.colliders.push_back({c, c->body_.get(), at});
        sync_.walk.insert(sync_.walk.end(), at->children().begin(), at->children().end());
    }
    return kept.colliders;
}

void World::PrefetchWatched(const std::vector<Watched>& due, uint64_t trees) const {
    // A body not touched since the last step is cold: ask for what the sync reads of each of
    // its colliders at once, rather than wait for one after another.
    for (const Watched& w : due) {
        if (sync_.KnownDeferred(w, trees)) continue;
        Prefetch(w.body, ColliderBody::kSyncedBytes);
        Prefetch(w.transform, sizeof(Transform));
    }
}

bool World::SyncMoved(const std::vector<Transform*>& moved, const Transform* mover, uint64_t trees,
                      std::vector<Collider*>& lost) {
    bool left = false;
    for (const Transform* t : moved) {
        // A destroyed object's colliders have left the world.
        if (!t || t->gameObject().destroyed()) continue;
        if (t == mover) {
            // Its sync comes after its sweeps: by then what it reads can be at hand.
            PrefetchWatched(CollidersUnder(*t), LayeredBroadphase::kAllTrees);
            left = true;
            continue;
        }
        // A moved parent's walk covers this one.
        bool covered = false;
        for (const Transform* p = t->parent(); p && !covered; p = p->parent())
            covered = p->inMoveJournal();
        if (covered) continue;
        // Syncing may change what is watched (a collider that gains or loses its shape), but
        // only a later CollidersUnder rebuilds or drops a gathered list, and a sync never
        // asks for one: the list is walked where it lies, with no copy per moved body.
        std::vector<Watched>& due = CollidersUnder(*t);
        PrefetchWatched(due, trees);
        for (Watched& w : due)
            if (!sync_.KnownDeferred(w, trees)) SyncOrDefer(w, trees, lost);
    }
    return left;
}

void World::SyncAll(uint64_t trees, std::vector<Collider*>& lost) {
    for (Collider* c : active_) {
        Watched w{c, c->body_.get(), &c->transform()};
        SyncOrDefer(w, trees, lost);
    }
    const std::vector<Collider*> waiting = shapeless_;
    for (Collider* c : waiting) SyncCollider({c, c->body_.get(), &c->transform()}, lost);
}

void World::SyncTrees(Transform* mover, uint64_t trees) {
    if (sync_.layerStamp != engine_.layerStamp()) {
        sync_.layerStamp = engine_.layerStamp();
        for (Collider* c : active_) Rekey(*c);
    }
    const uint64_t now = engine_.poseStamp();
    if (now == sync_.syncedStamp && (sync_.deferredTrees & trees) == 0) return;
    std::vector<Collider*> lost;  // squashed flat by their scale: nothing left to collide with
    bool left = false;
    if (now != sync_.syncedStamp) {
        const std::vector<Transform*>& moved = engine_.movedTransforms();
        // After a pass that moved much of the world (the animation of every body) one look
        // at every collider is cheaper than walking every moved bone.
        if (moved.size() > active_.size() + shapeless_.size())
            SyncAll(trees, lost);
        else
            left = SyncMoved(moved, mover, trees, lost);
        engine_.ClearMovedTransforms();
        // What was left out waits in the journal, and the world counts as behind until then.
        if (left) slots_.Rejournal(*mover);
    }
    SyncDeferred(trees, lost);
    for (Collider* c : lost) {
        Remove(*c);
        Watch(*c);
        shapeless_.push_back(c);
    }
    if (!left) sync_.syncedStamp = now;
}

bool World::UpdatePose(const Collider& c) {
    return PoseBody(c, *c.body_, c.transform(), c.gameObject().engine().poseStamp());
}

bool World::PoseBody(const Collider& c, ColliderBody& body, const Transform& t, uint64_t stamp,
                     BuiltBasis* reuse) {
    body.shapeExtentKnown = false;
    const Transform::WorldPose world = t.worldPose();
    Vector3 scale = world.scale;
    const bool finiteScale = IsFinite(scale);
    if (!finiteScale) scale = body.built ? body.builtScale : Vector3::one();
    const bool build = !body.built || scale != body.builtScale;
    if (build) {
        body.shape.reset();
        c.BuildShape(body, scale);
        body.builtScale = scale;
        body.built = true;
        body.object.setCollisionShape(body.shape.get());
        body.bound =
            body.shape ? BoundOf(*body.shape, body.localHalf) : ColliderBody::Bound::AskShape;
        body.center = Vector3::Scale(c.localCenter(), scale);
        body.followsRotation = c.followsRotation();
    }
    body.syncedStamp = stamp;
    const Quaternion rotation = body.followsRotation ? world.rotation : Quaternion::identity();
    const Vector3 position = world.position + rotation * body.center;
    if (!finiteScale || !IsFinite(position) || !IsFinite(rotation)) {
        // A broken pose would poison the broadphase tree: keep the last good one.
        if (!body.warnedBadPose)
            Log::Warning("Collider on '" + c.gameObject().name() +
                         "' has a non-finite pose; it stays where it was");
        body.warnedBadPose = true;
        return build;
    }
    body.warnedBadPose = false;
    // Not setWorldTransform: its revision count lies at the far end of the object, and
    // nothing here reads it.
    btTransform& pose = body.object.getWorldTransform();
    if (!reuse) {
        pose = Pose(position, rotation);
        return build;
    }
    // The same rotation to the bit builds the same basis: Pose would build it so.
    if (std::memcmp(&reuse->rotation, &rotation, sizeof(Quaternion)) != 0) {
        reuse->rotation = rotation;
        reuse->basis.setRotation(ToBt(rotation));
    }
    pose.setBasis(reuse->basis);
    pose.setOrigin(ToBt(position));
    return build;
}

const btCollisionObject* World::CurrentBody(const Collider& c) {
    if (c.world_)
        c.world_->Sync();
    else
        UpdatePose(c);
    return c.body_->shape ? &c.body_->object : nullptr;
}

}  // namespace engine::physics_detail
