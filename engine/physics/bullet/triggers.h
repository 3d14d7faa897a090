#pragma once
// Trigger enter and exit, found by comparing the overlapping pairs of one physics step with
// those of the step before. The rules are in physics.h.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class Collider;
}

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
    void FindPairs(World& world, std::vector<Pair>& out) const;

    std::vector<Pair> pairs_;  // sorted
    std::vector<Pair> found_;  // this step's, kept to reuse its storage
};

}  // namespace engine::physics_detail
