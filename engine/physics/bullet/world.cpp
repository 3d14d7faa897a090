#include "engine/physics/bullet/world.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/geometry.h"

namespace engine::physics_detail {

namespace {

// The filter group of a collider's broadphase entry is its layer's bit; the mask has every
// bit but the trigger mark unless the collider is a trigger. Bullet's own filters (no query
// here uses them) pass them all; the broadphase files the entry by them.
int GroupOf(const Collider& c) {
    return static_cast<int>(1u << c.gameObject().layer());
}
int MaskOf(const Collider& c) {
    return c.isTrigger() ? btBroadphaseProxy::AllFilter
                         : btBroadphaseProxy::AllFilter & ~QueryFilter::kTriggerMark;
}

// How many colliders the object carries, switched on or not.
size_t CollidersOn(const SceneObject& object) {
    size_t n = 0;
    for (const auto& component : object.components())
        if (dynamic_cast<const Collider*>(component.get())) ++n;
    return n;
}

// The same for `t` and everything under it: as many as a list of what lies there can hold.
size_t CollidersBelow(const Transform& t) {
    size_t n = CollidersOn(t.gameObject());
    for (const Transform* child : t.children()) n += CollidersBelow(*child);
    return n;
}

}  // namespace

bool QueryFilter::Accepts(const Collider& c) const {
    const int layer = c.gameObject().layer();
    if (((layerMask >> layer) & 1u) == 0) return false;
    return hitTriggers || !c.isTrigger();
}

World::World(Engine& engine)
    : engine_(engine),
      slots_(engine.ClaimTransformSlots()),
      dispatcher_(&config_),
      world_(&dispatcher_, &broadphase_, &config_),
      sync_(slots_.NewRound()) {
    engine_.SetKeepMoveJournal(true);
    broadphase_.SetListener(this);
}

World::~World() {
    engine_.SetKeepMoveJournal(false);
    // Colliders normally leave before the world goes; any still here must not point at it.
    for (Collider* c : active_) {
        world_.removeCollisionObject(&c->body_->object);
        c->world_ = nullptr;
    }
    broadphase_.SetListener(nullptr);
}

std::vector<Collider*>* World::NotedList(const Collider& c) const {
    return c.watchErasures_ == watchErasures_ ? c.watchList_ : nullptr;
}

void World::Note(Collider& c, std::vector<Collider*>& list) const {
    c.watchList_ = &list;
    c.watchErasures_ = watchErasures_;
}

void World::Watch(Collider& c) {
    std::vector<Collider*>* here = NotedList(c);
    bool added = false;
    if (!here) {
        const auto [entry, made] = watched_.try_emplace(&c.transform());
        here = &entry->second;
        added = made;
        Note(c, *here);
    }
    if (std::find(here->begin(), here->end(), &c) != here->end()) return;
    if (!added && here->empty()) --idleWatches_;  // a kept entry back in use
    here->push_back(&c);
    ++slots_[c.transform()].count;
    slots_.MarkSubtree(c.transform());
}

void World::Unwatch(Collider& c) {
    std::vector<Collider*>* here = NotedList(c);
    if (!here) {
        const auto it = watched_.find(&c.transform());
        if (it == watched_.end()) return;
        here = &it->second;
        Note(c, *here);
    }
    const auto removed = static_cast<uint32_t>(std::erase(*here, &c));
    slots_[c.transform()].count -= removed;
    if (here->empty()) {
        // A pooled object's collider goes and comes back with every use: its entry and the
        // list's room wait for it, unless the object goes for good. Entries left by objects
        // destroyed while switched off are swept out once they pile up.
        const bool wasIdle = removed == 0;
        if (c.gameObject().destroyed()) {
            if (wasIdle) --idleWatches_;
            watched_.erase(&c.transform());
            ++watchErasures_;
        } else if (!wasIdle && ++idleWatches_ > kMaxIdleWatches + watched_.size() / 2) {
            DropIdleWatches();
        }
    }
    // A destroyed object's parents may be freed already; the subtree it left was marked
    // when it was taken off its living parent, and nothing asks for what lies under a
    // destroyed transform.
    if (!c.gameObject().destroyed()) slots_.MarkSubtree(c.transform());
}

void World::DropIdleWatches() {
    std::erase_if(watched_, [](const auto& entry) { return entry.second.empty(); });
    ++watchErasures_;
    idleWatches_ = 0;
}

void World::Add(Collider& c) {
    if (c.world_) {
        Refresh(c);
        return;
    }
    Watch(c);
    UpdatePose(c);
    ColliderBody& body = *c.body_;
    if (!body.shape) {
        if (std::find(shapeless_.begin(), shapeless_.end(), &c) == shapeless_.end())
            shapeless_.push_back(&c);
        return;
    }
    std::erase(shapeless_, &c);
    body.object.setUserPointer(&c);
    // Static, so Bullet never parks a far-flung or huge collider as "out of the world".
    body.object.setCollisionFlags(body.object.getCollisionFlags() |
                                  btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(&body.object, GroupOf(c), MaskOf(c));
    if (!c.isTrigger()) ++solidChanges_;
    c.world_ = this;
    c.worldIndex_ = active_.size();
    active_.push_back(&c);
    ReserveFor(body.tree);
}

void World::ReserveFor(int tree) {
    if (tree < 0 || tree >= LayeredBroadphase::kTrees) return;
    // Any collider the world knows of may come into any tree (a character's controller
    // switched on when its fight begins, another's hit box): the room is for all of them,
    // made again for every tree in use only when they grew past it.
    const size_t known = active_.size() + shapeless_.size() + prepared_;
    auto roomIn = [this](int t) {
        auto& deferred = sync_.deferred[static_cast<size_t>(t)];
        if (deferred.capacity() < roomFor_) deferred.reserve(roomFor_);
        triggers_.Reserve(t, roomFor_);
    };
    if (known > roomFor_) {
        roomFor_ = std::max(known, 2 * roomFor_);
        rayRecords_.reserve(roomFor_);
        for (int t = 0; t < LayeredBroadphase::kTrees; ++t)
            if (t == tree || broadphase_.Count(t) > 0 || preparedIn_[static_cast<size_t>(t)] > 0)
                roomIn(t);
    } else {
        roomIn(tree);
    }
}

void World::PrepareCollider(Collider& c) {
    if (c.world_) return;
    UpdatePose(c);
    // The entry a collider switched off after use leaves behind, idle until it comes.
    const auto [entry, made] = watched_.try_emplace(&c.transform());
    if (made) ++idleWatches_;
    Note(c, entry->second);
    entry->second.reserve(CollidersOn(c.gameObject()));
    // A transform that never moved before (a bone the first swing turns) is given its list
    // then; every one above the collider may be the one that moves.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        CollidersUnder(*t).reserve(CollidersBelow(*t));
    const int tree = LayeredBroadphase::TreeOf(GroupOf(c), MaskOf(c));
    if (!c.prepared_) {
        c.prepared_ = true;
        ++preparedIn_[static_cast<size_t>(tree)];
        ++prepared_;
    }
    ReserveFor(tree);
}

void World::Remove(Collider& c) {
    if (uint32_t& slot = c.body_->deferredSlot; slot != ColliderBody::kNotDeferred) {
        sync_.deferred[static_cast<size_t>(c.body_->tree)][slot].collider = nullptr;
        slot = ColliderBody::kNotDeferred;
        ++sync_.entryChanges;
    }
    std::erase(shapeless_, &c);
    Unwatch(c);
    if (c.world_ != this) return;
    triggers_.Forget(c);
    if (!c.isTrigger()) ++solidChanges_;
    world_.removeCollisionObject(&c.body_->object);
    Collider* last = active_.back();
    active_[c.worldIndex_] = last;
    last->worldIndex_ = c.worldIndex_;
    active_.pop_back();
    c.world_ = nullptr;
}

void World::Refresh(Collider& c) {
    c.body_->built = false;
    if (!c.world_) {
        Add(c);
        return;
    }
    UpdatePose(c);
    ++solidChanges_;
    if (!c.body_->shape) {
        Remove(c);
        return;
    }
    world_.updateSingleAabb(&c.body_->object);
}

void World::Rekey(Collider& c) {
    if (c.world_ != this) return;
    btCollisionObject& object = c.body_->object;
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    const int group = GroupOf(c);
    const int mask = MaskOf(c);
    if (proxy && proxy->m_collisionFilterGroup == group && proxy->m_collisionFilterMask == mask)
        return;
    world_.removeCollisionObject(&object);
    world_.addCollisionObject(&object, group, mask);
    ++solidChanges_;
}

void World::SetIgnore(int layer1, int layer2, bool ignore) {
    ++solidChanges_;
    const uint32_t bit1 = 1u << layer1;
    const uint32_t bit2 = 1u << layer2;
    if (ignore) {
        ignore_[layer1] |= bit2;
        ignore_[layer2] |= bit1;
    } else {
        ignore_[layer1] &= ~bit2;
        ignore_[layer2] &= ~bit1;
    }
}

QueryFilter World::Filter(int layerMask, QueryTriggerInteraction triggers) const {
    QueryFilter f;
    f.layerMask = static_cast<uint32_t>(layerMask);
    f.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                    (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    return f;
}

float World::Reach(const Vector3& origin) const {
    if (active_.empty()) return 0.0f;
    btVector3 lo, hi;
    broadphase_.getBroadphaseAabb(lo, hi);
    const Vector3 far(std::max(std::abs(origin.x - lo.x()), std::abs(hi.x() - origin.x)),
                      std::max(std::abs(origin.y - lo.y()), std::abs(hi.y() - origin.y)),
                      std::max(std::abs(origin.z - lo.z()), std::abs(hi.z() - origin.z)));
    return far.magnitude() + 1.0f;
}

void World::CollectWalkable(std::vector<Vector3>& vertices, std::vector<int>& triangles) {
    Sync();
    for (const Collider* c : active_) {
        if (!c->walkable() || c->isTrigger()) continue;
        const Vector3 s = c->body_->builtScale;
        AppendTriangles(c->body_->object, s.x * s.y * s.z < 0.0f, vertices, triangles);
    }
}

}  // namespace engine::physics_detail
