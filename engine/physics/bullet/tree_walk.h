#pragma once
// The broadphase entries whose boxes meet a box, handed to a visitor in the order
// LayeredBroadphase::aabbTest hands them to its callback: tree by tree from the lowest index;
// in each, Bullet's set of moving entries before its set of resting ones; each set depth
// first, the second child before the first (Bullet's walk pops what it pushed last). A query
// that looks at every candidate itself (the feet's rays) walks without a callback object
// per entry or a list of what it met, and meets ties in the same order. Engine-internal.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/physics/bullet/layered_broadphase.h"

namespace engine::physics_detail {

// Bullet's overlap of a node's box with the query's: apart only where one lies wholly
// beyond the other on some axis.
inline bool BoxesMeet(const btDbvtVolume& node, const btVector3& lo, const btVector3& hi) {
    const btVector3& mi = node.Mins();
    const btVector3& mx = node.Maxs();
    return !(hi.x() < mi.x() || mx.x() < lo.x() || hi.y() < mi.y() || mx.y() < lo.y() ||
             hi.z() < mi.z() || mx.z() < lo.z());
}

// `kInline` nodes of the walk's stack sit in place; a deeper walk goes on on the heap.
template <size_t kInline = 64, class Visit>
void ForEachEntryMeeting(LayeredBroadphase& broadphase, uint64_t trees, const btVector3& lo,
                         const btVector3& hi, Visit&& visit) {
    std::array<const btDbvtNode*, kInline> inlineStack;
    std::vector<const btDbvtNode*> deep;
    for (uint64_t left = trees & broadphase.occupied(); left; left &= left - 1) {
        btDbvtBroadphase* tree = broadphase.tree(std::countr_zero(left));
        if (!tree) continue;
        for (const btDbvt& set : tree->m_sets) {
            if (!set.m_root) continue;
            size_t size = 0;
            const btDbvtNode** stack = inlineStack.data();
            size_t room = kInline;
            auto push = [&](const btDbvtNode* n) {
                if (size == room) {
                    if (stack != deep.data()) deep.assign(stack, stack + size);
                    deep.resize(2 * room);
                    stack = deep.data();
                    room = deep.size();
                }
                stack[size++] = n;
            };
            push(set.m_root);
            while (size > 0) {
                const btDbvtNode* n = stack[--size];
                if (!BoxesMeet(n->volume, lo, hi)) continue;
                if (n->isinternal()) {
                    push(n->childs[0]);
                    push(n->childs[1]);
                } else {
                    visit(static_cast<const btBroadphaseProxy*>(
                        static_cast<const btDbvtProxy*>(n->data)));
                }
            }
        }
    }
}

}  // namespace engine::physics_detail
