#include "engine/physics/bullet/tree_mirror.h"

#include <cstring>
#include <vector>

namespace engine::physics_detail::tree_mirror {

namespace {

Line LineFrom(const btDbvtNode& node) {
    Line line;
    for (int i = 0; i < 2; ++i) {
        const btDbvtNode* child = node.childs[i];
        const btVector3& lo = child->volume.Mins();
        const btVector3& hi = child->volume.Maxs();
        float* box = line.box[i];
        box[0] = lo.x();
        box[1] = lo.y();
        box[2] = lo.z();
        box[3] = hi.x();
        box[4] = hi.y();
        box[5] = hi.z();
        line.child[i] = child->isleaf() ? reinterpret_cast<uintptr_t>(child->data) | 1
                                        : reinterpret_cast<uintptr_t>(child);
    }
    return line;
}

Line& LineAt(const btDbvtNode* node) {
    return *static_cast<Line*>(node_pool::LineOf(node));
}

// Visits every inner node of `set`, each a pool slot; false as soon as one is not, or
// `visit` says no. The nodes still to visit never outnumber the depth and one, so they stay
// on the stack (a copy is made again and again as the trees are laid out afresh) unless the
// tree is deeper than any a rebuild leaves.
template <typename Visit>
bool ForEachInner(const btDbvt& set, Visit&& visit) {
    constexpr size_t kLocal = 128;
    const btDbvtNode* local[kLocal];
    std::vector<const btDbvtNode*> spill;
    const btDbvtNode** open = local;
    size_t room = kLocal;
    size_t size = 0;
    if (set.m_root && set.m_root->isinternal()) open[size++] = set.m_root;
    while (size) {
        const btDbvtNode* node = open[--size];
        if (!node_pool::Holds(node) || !visit(node)) return false;
        if (size + 2 > room) {
            if (open == local) spill.assign(local, local + size);
            spill.resize(2 * room);
            open = spill.data();
            room = spill.size();
        }
        for (const btDbvtNode* child : node->childs)
            if (child->isinternal()) open[size++] = child;
    }
    return true;
}

}  // namespace

bool CopyAll(const btDbvt& set) {
    return ForEachInner(set, [](const btDbvtNode* node) {
        LineAt(node) = LineFrom(*node);
        return true;
    });
}

bool RefreshUp(const btDbvtNode* node) {
    for (bool first = true; node; node = node->parent, first = false) {
        if (!node_pool::Holds(node)) return false;
        const Line fresh = LineFrom(*node);
        Line& line = LineAt(node);
        if (!first && std::memcmp(&fresh, &line, sizeof(Line)) == 0) return true;
        line = fresh;
    }
    return true;
}

bool Matches(const btDbvt& set) {
    return ForEachInner(set, [](const btDbvtNode* node) {
        const Line fresh = LineFrom(*node);
        return std::memcmp(&fresh, &LineAt(node), sizeof(Line)) == 0;
    });
}

}  // namespace engine::physics_detail::tree_mirror
