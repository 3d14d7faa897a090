#pragma once
// A broadphase tree that keeps still from step to step (the level's static colliders),
// asked for the leaves a box meets. Its leaves are far too many to meet leaf by leaf, but
// what a crowd's volumes can meet of it lies within the crowd's bounds: one walk with those
// gives the few leaves worth testing box by box. Engine-internal: includes Bullet.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace engine::physics_detail {

// A broadphase box as four lanes per corner, the last 0 in both, so it loads as two vector
// registers.
struct alignas(16) LaneBox {
    std::array<float, 4> lo;
    std::array<float, 4> hi;
};

// Whether every node of `set` lies inside its parent and the root is finite, gathering its
// leaves into `leaves`. Then a leaf pair whose boxes meet has all its ancestors' boxes
// meeting too, so a descent of two such trees reports exactly the leaf pairs that meet.
bool GatherNested(const btDbvt& set, std::vector<const btDbvtNode*>& leaves,
                  std::vector<const btDbvtNode*>& stack);

inline const btCollisionObject* LeafObject(const btDbvtNode* leaf) {
    return static_cast<const btCollisionObject*>(
        static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
}

class StillTree {
public:
    // Whether `tree` can be asked box by box this step: it has kept its leaves and their
    // boxes since the step before (a tree whose leaves move at every step is walked whole,
    // as before), and its boxes nest, which is worked out once each time it changes.
    bool Ready(const btDbvtBroadphase& tree);
    // The leaves of the tree last made ready whose boxes meet `box` (touching counts), in
    // `out`: when `box` holds every box of a nesting tree, the same leaves a descent of the
    // two trees meets.
    void LeavesMeeting(const LaneBox& box, std::vector<const btDbvtNode*>& out);
    // Room for the leaves of a tree of up to `leaves`, and for the walk that gathers them
    // (never deeper than the leaves are many).
    void Reserve(size_t leaves) {
        if (leaves_.capacity() < leaves) leaves_.reserve(std::max(leaves, 2 * leaves_.capacity()));
        if (stack_.capacity() < leaves + 2) stack_.reserve(leaves + 2);
    }

private:
    // What tells that the tree's leaves and their boxes are as they were: a leaf is put in
    // with a new id, every move counts as an update call, and one taken out (or moved
    // between the two sets by Bullet's own pair pass, which counts its parses) changes the
    // sets' counts or the parse id. Reinsertions that only reshape the tree change none of
    // them, and the leaves a box meets stay the same.
    struct Mark {
        const btDbvtBroadphase* tree = nullptr;
        int leaves0 = -1;
        int leaves1 = -1;
        int gid = 0;
        int pid = 0;
        unsigned updates = 0;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    static Mark MarkOf(const btDbvtBroadphase& tree);

    Mark mark_;
    bool checked_ = false;  // whether nested_ was worked out for the tree `mark_` saw
    bool nested_ = false;
    std::vector<const btDbvtNode*> stack_;
    std::vector<const btDbvtNode*> leaves_;
};

}  // namespace engine::physics_detail
