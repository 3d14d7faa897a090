#pragma once
// Trigger enter and exit, found by comparing the overlapping pairs of one physics step with
// those of the step before. The rules are in physics.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/bullet/pair_index.h"
#include "engine/physics/bullet/shape_overlap.h"
#include "engine/physics/bullet/still_tree.h"

class btCollisionObject;
struct btDbvtNode;

namespace engine {
class Collider;
class Component;
class SceneObject;
}  // namespace engine

namespace engine::physics_detail {

class LayeredBroadphase;
class World;

class TriggerTracker {
public:
    // Works out this step's pairs and delivers the exits, then the enters.
    void Step(World& world);
    // The collider left the world: its pairs end without a report.
    void Forget(const Collider& c);

    // Pairs as of the last step, less those of colliders that left since, for tests.
    size_t pairCount() const;
    // Room, in the lists a step gathers tree `tree` into, for as many as `leaves` leaves: the
    // world asks for it as the tree may grow, so that a step that first meets a tree that big
    // (more hit boxes out at once than ever before) asks the heap for nothing.
    void Reserve(int tree, size_t leaves);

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
    // A leaf of a tree tested leaf by leaf, with what each of its pairs reads of it, read
    // once a step rather than once a pair.
    struct Leaf {
        ShapeForm form;
        const btCollisionObject* object = nullptr;
        Collider* collider = nullptr;
        const SceneObject* owner = nullptr;
        int64_t id = 0;
        bool trigger = false;
    };
    struct LeafPair {
        const Leaf* a;
        const Leaf* b;
    };
    // This step's pairs, in no order; a pair may come more than once.
    void FindPairs(World& world, std::vector<Pair>& out);
    static void ReadLeaf(const btCollisionObject& object, Leaf& out);
    // Adds the pair to `out` when its colliders overlap.
    static void Test(World& world, const Leaf& a, const Leaf& b, std::vector<Pair>& out);
    // Adds a pair known to overlap to `out`, unless its colliders may not pair. Here, so that
    // the loops over the candidates take it in.
    static void Add(const Leaf& a, const Leaf& b, std::vector<Pair>& out) {
        if (MayPair(a, b)) Push(a, b, out);
    }
    // Whether the two may pair at all: both live colliders, neither the other nor of its
    // owner.
    static bool MayPair(const Leaf& a, const Leaf& b) {
        return a.collider && b.collider && a.collider != b.collider && a.owner != b.owner;
    }
    static void Push(const Leaf& a, const Leaf& b, std::vector<Pair>& out) {
        out.push_back(a.id < b.id ? Pair{a.id, b.id, a.collider, b.collider}
                                  : Pair{b.id, a.id, b.collider, a.collider});
    }
    // The candidates between trees `a` and `b` (the same tree: each pair within it once).
    void CollideTrees(LayeredBroadphase& broadphase, int a, int b);
    // Trees of at most this many leaves, and pairs of trees of at most this many leaf pairs,
    // are tested leaf by leaf.
    static constexpr int kFlatLeaves = 256;
    static constexpr size_t kFlatPairs = 16384;
    // A tree's leaves with their broadphase boxes, gathered once a step.
    struct FlatTree {
        using Box = LaneBox;
        bool nested = false;  // whether every box lies inside its parent's, so leaf by leaf works
        std::vector<Box> boxes;
        std::vector<Leaf> leaves;
        // The box round the segments of the tree's spheres and capsules, worked out when
        // first asked in a step; `segmentsKnown` tells that it was, `segmentsFit` that it has
        // any and all are finite.
        bool segmentsKnown = false;
        bool segmentsFit = false;
        btVector3 segmentsLo{0, 0, 0};
        btVector3 segmentsHi{0, 0, 0};
    };
    // Whether the leaf, a box trigger, surely holds every sphere and capsule of the tree.
    static bool HoldsAllSwept(const Leaf& box, const LaneBox& bounds, FlatTree& tree);
    // Null when the tree is too large to test leaf by leaf or its boxes do not nest.
    FlatTree* LeavesOf(LayeredBroadphase& broadphase, int tree);
    // Into the order of their ids, lower id first.
    void SortPairs(std::vector<Pair>& pairs);
    // Sets the step's exits and enters from `found_` (in no order, maybe with repeats) and
    // makes it the pairs; false when they are the same as before.
    bool Compare();

    std::vector<Pair>
        pairs_;  // each once, mostly in the order the step that last changed them found them
    // A collider that leaves may have pairs anywhere in pairs_ (as its high side they lie
    // apart): its id waits here, and the pairs of every collider that left go in one pass
    // before the next step compares, not one pass over all pairs per collider.
    std::vector<int64_t> forgotten_;
    static constexpr size_t kMaxForgotten = 1024;
    // Whether either side of `p` is among the sorted ids.
    static bool Among(const std::vector<int64_t>& sortedIds, const Pair& p);
    void DropForgotten();
    PairIndex index_;  // of pairs_ when indexed_
    bool indexed_ = false;
    std::vector<uint32_t> seen_;  // by place in pairs_: the last stamp whose step found it
    uint32_t stamp_ = 0;
    // Each step's working lists, kept so that a step makes no allocation once warm.
    std::vector<Pair> found_;
    std::vector<Pair> exits_;
    std::vector<Pair> enters_;
    std::vector<Report> reports_;
    std::vector<Ref<Component>> listeners_;
    std::vector<Candidate> candidates_;
    std::vector<FlatTree> flat_ = std::vector<FlatTree>(64);  // by tree
    uint64_t gathered_ = 0;  // the trees whose leaves this step has gathered
    std::vector<const btDbvtNode*> leaves_;
    std::vector<LeafPair> met_;
    std::vector<LeafPair> leafCandidates_;  // the candidates of trees tested leaf by leaf
    // Those of them whose first leaf is a box trigger holding every sphere and capsule of
    // the other's tree.
    std::vector<LeafPair> heldCandidates_;
    // The candidates of a tree tested leaf by leaf against a large still one.
    struct LeafAndObject {
        const Leaf* a;
        const btCollisionObject* b;
    };
    std::vector<LeafAndObject> leafObjects_;
    std::vector<StillTree> still_ = std::vector<StillTree>(64);  // by tree
    std::vector<const btDbvtNode*> near_;  // a still tree's leaves within a small tree's bounds
    Leaf scratchA_;
    Leaf scratchB_;
    std::vector<const btDbvtNode*> walk_;
    std::vector<std::pair<uint64_t, uint32_t>> keys_;  // reused by SortPairs
    std::vector<std::pair<uint64_t, uint32_t>> keyScratch_;
    std::vector<Pair> sorted_;
};

}  // namespace engine::physics_detail
