#pragma once
// Trigger enter and exit, found by comparing the overlapping pairs of one physics step with
// those of the step before. The rules are in physics.h.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/object.h"

class btCollisionObject;

namespace engine {
class Collider;
class Component;
}  // namespace engine

namespace engine::physics_detail {

class World;

class TriggerTracker {
public:
    // Works out this step's pairs and delivers the exits, then the enters.
    void Step(World& world);
    // The collider left the world: its pairs end without a report.
    void Forget(const Collider& c);

    // Pairs as of the last step, for tests.
    size_t pairCount() const { return pairs_.size(); }

    // Two objects whose broadphase boxes meet, a trigger's among them.
    struct Candidate {
        const btCollisionObject* a;
        const btCollisionObject* b;
    };

private:
    struct Pair {
        int64_t lowId;
        int64_t highId;
        Collider* low;
        Collider* high;
        friend bool operator<(const Pair& a, const Pair& b) {
            return a.lowId != b.lowId ? a.lowId < b.lowId : a.highId < b.highId;
        }
        friend bool operator==(const Pair& a, const Pair& b) {
            return a.lowId == b.lowId && a.highId == b.highId;
        }
    };
    // Reports go out with the colliders held weakly: handlers may disable or destroy them.
    struct Report {
        Ref<Collider> low;
        Ref<Collider> high;
        bool enter;
    };
    void FindPairs(World& world, std::vector<Pair>& out);
    // Into the order of their ids, lower id first.
    void SortPairs(std::vector<Pair>& pairs);

    std::vector<Pair> pairs_;  // sorted
    // Each step's working lists, kept so that a step makes no allocation once warm.
    std::vector<Pair> found_;
    std::vector<Pair> exits_;
    std::vector<Pair> enters_;
    std::vector<Report> reports_;
    std::vector<Ref<Component>> listeners_;
    std::vector<Candidate> candidates_;
    std::vector<std::pair<uint64_t, uint32_t>> keys_;  // reused by SortPairs
    std::vector<std::pair<uint64_t, uint32_t>> keyScratch_;
    std::vector<Pair> sorted_;
};

}  // namespace engine::physics_detail
