#include "engine/physics/bullet/still_tree.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

namespace {

// btDbvtAabbMm::Contain, the three axes at once: a trigger pass asks it of every node of
// every small tree at every step. A NaN corner holds nothing, as there.
bool Holds(const btDbvtVolume& outer, const btDbvtVolume& inner) {
#if defined(__SSE2__)
    const __m128 above =
        _mm_cmple_ps(_mm_loadu_ps(&outer.Mins().x()), _mm_loadu_ps(&inner.Mins().x()));
    const __m128 below =
        _mm_cmple_ps(_mm_loadu_ps(&inner.Maxs().x()), _mm_loadu_ps(&outer.Maxs().x()));
    return (_mm_movemask_ps(_mm_and_ps(above, below)) & 7) == 7;
#else
    return outer.Contain(inner);
#endif
}

}  // namespace

bool GatherNested(const btDbvt& set, std::vector<const btDbvtNode*>& leaves,
                  std::vector<const btDbvtNode*>& stack) {
    const btDbvtNode* root = set.m_root;
    if (!root) return true;
    const btVector3& lo = root->volume.Mins();
    const btVector3& hi = root->volume.Maxs();
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(lo[i]) || !std::isfinite(hi[i])) return false;
    // Every small tree is walked at every step: the stack is used by place, grown only when
    // a walk goes deeper than any before.
    if (stack.size() < 64) stack.resize(64);
    size_t top = 0;
    stack[top++] = root;
    while (top > 0) {
        const btDbvtNode* node = stack[--top];
        if (node->isleaf()) {
            leaves.push_back(node);
            continue;
        }
        const btDbvtNode* first = node->childs[0];
        const btDbvtNode* second = node->childs[1];
        if (!Holds(node->volume, first->volume) || !Holds(node->volume, second->volume))
            return false;
        if (top + 2 > stack.size()) stack.resize(2 * stack.size());
        stack[top++] = first;
        stack[top++] = second;
    }
    return true;
}

StillTree::Mark StillTree::MarkOf(const btDbvtBroadphase& tree) {
    return {&tree,      tree.m_sets[0].m_leaves, tree.m_sets[1].m_leaves, tree.m_gid,
            tree.m_pid, tree.m_updates_call};
}

bool StillTree::Ready(const btDbvtBroadphase& tree) {
    const Mark now = MarkOf(tree);
    if (!(now == mark_)) {
        mark_ = now;
        checked_ = false;
        return false;
    }
    if (!checked_) {
        leaves_.clear();
        nested_ = GatherNested(tree.m_sets[0], leaves_, stack_) &&
                  GatherNested(tree.m_sets[1], leaves_, stack_);
        checked_ = true;
    }
    return nested_;
}

void StillTree::LeavesMeeting(const LaneBox& box, std::vector<const btDbvtNode*>& out) {
    // The same test of boxes as a descent of two trees makes at every pair of nodes.
    const btDbvtVolume volume = btDbvtVolume::FromMM(btVector3(box.lo[0], box.lo[1], box.lo[2]),
                                                     btVector3(box.hi[0], box.hi[1], box.hi[2]));
    out.clear();
    for (const btDbvt& set : mark_.tree->m_sets) {
        if (!set.m_root) continue;
        stack_.clear();
        stack_.push_back(set.m_root);
        while (!stack_.empty()) {
            const btDbvtNode* node = stack_.back();
            stack_.pop_back();
            if (!Intersect(node->volume, volume)) continue;
            if (node->isleaf()) {
                out.push_back(node);
            } else {
                stack_.push_back(node->childs[1]);
                stack_.push_back(node->childs[0]);
            }
        }
    }
}

}  // namespace engine::physics_detail
