#include "engine/physics/bullet/triggers.h"

#include <algorithm>

#include "engine/physics/bullet/world.h"

namespace engine::physics_detail {

namespace {

// Everything the trigger `self` overlaps and may pair with.
struct TriggerContacts : btCollisionWorld::ContactResultCallback {
    TriggerContacts(const World& world, const Collider& self) : world(world), self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider& other =
            *ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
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
        world.bullet().contactTest(&World::BodyOf(*trigger).object, contacts);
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
