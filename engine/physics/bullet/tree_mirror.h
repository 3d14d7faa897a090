#pragma once
// What a box walk reads of a broadphase tree, kept a second time where it costs fewer
// cache lines. Bullet's walk reads every node it tests, each node on its own line: both
// children of each node it opens, so two lines a level. Here each inner node has one line
// beside its pool slot (node_pool::LineOf) holding its two children's boxes as floats and
// the children themselves (a leaf's entry, marked, in place of the leaf): one line a level,
// and no line of Bullet's nodes at all below the root. The tree stays Bullet's; its copy
// must be refreshed wherever the tree changed, from the lowest changed node up (RefreshUp).
// Engine-internal.

#include <cstdint>
#include <type_traits>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "engine/physics/bullet/node_pool.h"

namespace engine::physics_detail::tree_mirror {

// One inner node's copy: the boxes of its children, low corner then high corner, and each
// child (a node, or a leaf's entry with the low bit set).
static_assert(std::is_same_v<btScalar, float>);
struct alignas(64) Line {
    float box[2][6];
    uintptr_t child[2];
};
static_assert(sizeof(Line) == 64);

// Copies every inner node of `set`; false when a node is not a pool slot, and so has no
// line (the copy is then not to be walked).
bool CopyAll(const btDbvt& set);
// Copies `node` and then each node above it while the copy changes. Every node whose
// children or their boxes changed lies on such a climb from the lowest node that changed
// (an inner box is always its children's joined), so climbs from there cover a change.
// False when a node has no line.
bool RefreshUp(const btDbvtNode* node);
// Whether every inner node's line matches it (for tests).
bool Matches(const btDbvt& set);

// Hands `visit` each entry of `set` whose leaf box meets [lo, hi], in the order Bullet's own
// walk (btDbvt::collideTV) hands them: the same entries, one by one, as each is met. Walks
// may nest (a visit may walk again).
template <class Visit>
void Walk(const btDbvt& set, const btVector3& lo, const btVector3& hi, Visit&& visit);

namespace detail {
inline bool Meets(const float* box, const float* q) {
    return box[0] <= q[3] && box[3] >= q[0] && box[1] <= q[4] && box[4] >= q[1] && box[2] <= q[5] &&
           box[5] >= q[2];
}
}  // namespace detail

template <class Visit>
void Walk(const btDbvt& set, const btVector3& lo, const btVector3& hi, Visit&& visit) {
    const btDbvtNode* root = set.m_root;
    if (!root) return;
    const float q[6] = {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
    const btVector3& rlo = root->volume.Mins();
    const btVector3& rhi = root->volume.Maxs();
    const float rootBox[6] = {rlo.x(), rlo.y(), rlo.z(), rhi.x(), rhi.y(), rhi.z()};
    if (!detail::Meets(rootBox, q)) return;
    if (root->isleaf()) {
        visit(static_cast<btBroadphaseProxy*>(root->data));
        return;
    }
    // Bullet opens a node by stacking both children and takes the second first; a child
    // whose box misses is dropped here instead of when taken, which leaves the order of
    // the entries met as it was. The stack never holds more than the depth and one.
    constexpr size_t kLocal = 128;
    uintptr_t local[kLocal];
    std::vector<uintptr_t> spill;
    uintptr_t* stack = local;
    size_t room = kLocal;
    size_t size = 0;
    stack[size++] = reinterpret_cast<uintptr_t>(root);
    while (size) {
        const uintptr_t at = stack[--size];
        if (at & 1) {
            visit(reinterpret_cast<btBroadphaseProxy*>(at & ~uintptr_t{1}));
            continue;
        }
        const auto& line =
            *static_cast<const Line*>(node_pool::LineOf(reinterpret_cast<void*>(at)));
        if (size + 2 > room) {
            if (stack == local) spill.assign(local, local + size);
            spill.resize(2 * room);
            stack = spill.data();
            room = spill.size();
        }
        if (detail::Meets(line.box[0], q)) stack[size++] = line.child[0];
        if (detail::Meets(line.box[1], q)) stack[size++] = line.child[1];
    }
}

}  // namespace engine::physics_detail::tree_mirror
