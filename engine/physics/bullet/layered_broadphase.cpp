#include "engine/physics/bullet/layered_broadphase.h"

#include "engine/physics/bullet/node_pool.h"
#include "engine/physics/bullet/tree_mirror.h"

#include <bit>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace engine::physics_detail {

namespace {

// How many levels above a moved leaf's old place its reinsertion starts.
constexpr int kReinsertLookAhead = 4;

// Spreads the 32 bits of `x` to the even bits of the result.
uint64_t Spread(uint32_t x) {
    uint64_t v = x;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
    v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
    v = (v | (v << 2)) & 0x3333333333333333ull;
    v = (v | (v << 1)) & 0x5555555555555555ull;
    return v;
}

// Where a leaf sits: its parent, the parent's parent, and its sibling. Taking a leaf out and
// putting it back in at the same place leaves every box as it was (an inner box is always
// its children's joined), so only the parent's copy can differ: the leaf's own box, and
// which of the two children it is.
struct Place {
    const btDbvtNode* leaf = nullptr;
    const btDbvtNode* parent = nullptr;
    const btDbvtNode* grandparent = nullptr;
    const btDbvtNode* sibling = nullptr;
    bool operator==(const Place&) const = default;
};

Place PlaceOf(const btDbvtNode* leaf) {
    Place place{leaf};
    if (!leaf || !leaf->parent) return place;
    place.parent = leaf->parent;
    place.grandparent = place.parent->parent;
    place.sibling = place.parent->childs[place.parent->childs[0] == leaf ? 1 : 0];
    return place;
}

const btDbvtNode* LeafOf(const btBroadphaseProxy& proxy) {
    return static_cast<const btDbvtProxy&>(proxy).leaf;
}

// One round of btDbvt::optimizeIncremental, worked out before it is made. The round goes
// down from the root, to one child or the other by the bits of m_opath, and turns each node
// it passes over with its parent when the parent lies above it in memory: the node takes the
// parent's place, the parent takes the node's children, and the walk goes on from the
// parent, to the same child as without the turn. It then takes the leaf it ends at out and
// puts it back in from the root. A turn changes the children of the node, its parent and the
// parent's parent; the boxes stay where they were.
struct RoundPlan {
    const btDbvtNode* leaf;
    // The leaf's grandparent once the turns are made: where its removal changes the tree.
    const btDbvtNode* grandparent;
};

RoundPlan PlanRound(const btDbvt& set, std::vector<const btDbvtNode*>& turned) {
    turned.clear();
    const btDbvtNode* node = set.m_root;
    const btDbvtNode* parent = nullptr;       // the node's parent, turns above made
    const btDbvtNode* grandparent = nullptr;  // the parent's parent, likewise
    unsigned bit = 0;
    while (node->isinternal()) {
        const bool turn = std::greater<const btDbvtNode*>()(parent, node);
        // After the turn the parent lies below the node and the node below the grandparent:
        // a climb from the parent passes all three.
        if (turn) turned.push_back(parent);
        const btDbvtNode* next = node->childs[(set.m_opath >> bit) & 1];
        bit = (bit + 1) & (sizeof(unsigned) * 8 - 1);
        if (turn) {
            grandparent = node;  // the turned node now sits above the parent
        } else {
            grandparent = parent;
            parent = node;
        }
        node = next;
    }
    return {node, grandparent};
}

template <class Visit>
void ForEachTree(uint64_t trees, Visit&& visit) {
    while (trees) {
        visit(std::countr_zero(trees));
        trees &= trees - 1;
    }
}

}  // namespace

void LayeredBroadphase::LayOutInWalkOrder(btDbvt& set) {
    if (!set.m_root) return;
    // Bullet frees each node on its own, so each copy is a block of Bullet's allocator: a slot
    // of the node pool, the two children of a node on one 128-byte block.
    auto copyTo = [&](void* at, btDbvtNode* from, btDbvtNode* parent) {
        auto* to = new (at) btDbvtNode(*from);
        to->parent = parent;
        laidOut_.push_back(from);
        return to;
    };
    auto copy = [&](btDbvtNode* from, btDbvtNode* parent) {
        return copyTo(btAlignedAlloc(sizeof(btDbvtNode), 16), from, parent);
    };
    laidOut_.clear();
    layStack_.clear();
    btDbvtNode* const root = copy(set.m_root, nullptr);
    layStack_.push_back({set.m_root, root});
    set.m_root = root;
    while (!layStack_.empty()) {
        const auto [from, to] = layStack_.back();
        layStack_.pop_back();
        if (from->isleaf()) {
            static_cast<btDbvtProxy*>(to->data)->leaf = to;
            continue;
        }
        // Both children side by side, as a walk opens them together; the first one's
        // branch follows at once.
        if (auto* pair = static_cast<char*>(node_pool::TakePair())) {
            to->childs[0] = copyTo(pair, from->childs[0], to);
            to->childs[1] = copyTo(pair + node_pool::kSlot, from->childs[1], to);
        } else {
            to->childs[0] = copy(from->childs[0], to);
            to->childs[1] = copy(from->childs[1], to);
        }
        layStack_.push_back({from->childs[1], to->childs[1]});
        layStack_.push_back({from->childs[0], to->childs[0]});
    }
    for (btDbvtNode* old : laidOut_) btAlignedFree(old);
    laidOut_.clear();
}

void LayeredBroadphase::Rebuild(int index) {
    btDbvtBroadphase& tree = *trees_[index];
    tree.optimize();
    LayOut(index);
    builtCounts_[index] = counts_[index];
}

void LayeredBroadphase::LayOut(int index) {
    for (btDbvt& set : trees_[index]->m_sets) LayOutInWalkOrder(set);
    arrivals_[index] = 0;
    moves_[index] = 0;
    Mirror(index);
}

void LayeredBroadphase::Mirror(int index) {
    const uint64_t bit = uint64_t{1} << index;
    unmirroredWalks_[index] = 0;
    mirrored_ &= ~bit;
    for (const btDbvt& set : trees_[index]->m_sets)
        if (!tree_mirror::CopyAll(set)) return;
    mirrored_ |= bit;
}

void LayeredBroadphase::Refresh(int index, const btDbvtNode* a, const btDbvtNode* b) {
    if (!Mirrored(index)) return;
    if (!tree_mirror::RefreshUp(a) || !tree_mirror::RefreshUp(b))
        mirrored_ &= ~(uint64_t{1} << index);
}

bool LayeredBroadphase::MirrorMatches(int index) const {
    if (!trees_[index]) return true;
    for (const btDbvt& set : trees_[index]->m_sets)
        if (!tree_mirror::Matches(set)) return false;
    return true;
}

int LayeredBroadphase::TreeOf(int group, int mask) {
    int layer = std::countr_zero(static_cast<uint32_t>(group));
    if (layer >= kLayers) layer = 0;
    return 2 * layer + ((mask & kTriggerMark) != 0 ? 1 : 0);
}

uint64_t LayeredBroadphase::TreesOf(uint32_t layerMask, bool triggers) {
    const uint64_t solid = Spread(layerMask);
    return triggers ? solid | (solid << 1) : solid;
}

LayeredBroadphase::LayeredBroadphase() {
    node_pool::Use();
}
LayeredBroadphase::~LayeredBroadphase() = default;

btDbvtBroadphase& LayeredBroadphase::TreeFor(int index) {
    std::unique_ptr<btDbvtBroadphase>& tree = trees_[index];
    if (!tree) {
        tree = std::make_unique<btDbvtBroadphase>(&pairCache_);
        // No pair list to keep up to date: a moving entry need not look for new pairs.
        tree->m_deferedcollide = true;
        // A moved leaf goes back in from a few levels above where it was, not from the top:
        // a small move lands it by its old neighbours, at a fraction of a walk from the root
        // through a tree too big to stay in cache.
        for (btDbvt& set : tree->m_sets) set.m_lkhd = kReinsertLookAhead;
        mirrored_ |= uint64_t{1} << index;  // nothing in it: its copy is true
    }
    return *tree;
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int group, int mask,
                                                  btDispatcher* dispatcher) {
    const int index = TreeOf(group, mask);
    btBroadphaseProxy* proxy =
        TreeFor(index).createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    Refresh(index, LeafOf(*proxy)->parent, nullptr);
    ++counts_[index];
    // A pooled object coming back takes the place of one that left: its leaf goes in from the
    // root like a jump, and its nodes mostly reuse the ones just freed, so it weighs as a
    // move. Only growth scatters new nodes over the heap.
    if (vacancies_[index] > 0) {
        --vacancies_[index];
        ++moves_[index];
    } else {
        ++arrivals_[index];
    }
    occupied_ |= uint64_t{1} << index;
    Grow(aabbMin, aabbMax);
    // A tree grown one leaf at a time from a crowd spawned in rows is deep, and every query
    // and every move in it pays for that depth. Rebuilding it whenever it has grown since
    // the last build by half keeps it shallow at a cost spread thin over the arrivals (a
    // doubling lets the newest half sink into one deep branch), while the coming and going
    // of pooled objects (which leave the count where it was) never rebuilds.
    if (counts_[index] >= kRebuildFrom && 2 * counts_[index] >= 3 * builtCounts_[index])
        Rebuild(index);
    if (listener_) listener_->EntryPlaced(*proxy);
    return proxy;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (listener_) listener_->EntryDropped(*proxy);
    const int index = TreeOf(*proxy);
    const Place before = PlaceOf(LeafOf(*proxy));
    trees_[index]->destroyProxy(proxy, dispatcher);
    Refresh(index, before.grandparent, nullptr);
    ++vacancies_[index];
    if (--counts_[index] == 0) occupied_ &= ~(uint64_t{1} << index);
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    Move(proxy, aabbMin, aabbMax, dispatcher);
    if (listener_) listener_->EntryPlaced(*proxy);
}

void LayeredBroadphase::Move(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                             const btVector3& aabbMax, btDispatcher* dispatcher) {
    const int index = TreeOf(*proxy);
    btDbvtBroadphase& tree = *trees_[index];
    ++moves_[index];
    // A leaf that jumped (its new box misses its old place) belongs elsewhere: put back from
    // a few levels above where it was, it would stretch that branch's bounds across the
    // world, and every later walk of the tree would pay for it.
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
    const bool jumped = leaf && !Intersect(leaf->volume, btDbvtVolume::FromMM(aabbMin, aabbMax));
    if (jumped)
        for (btDbvt& set : tree.m_sets) set.m_lkhd = -1;
    const Place before = PlaceOf(LeafOf(*proxy));
    tree.setAabb(proxy, aabbMin, aabbMax, dispatcher);
    const Place after = PlaceOf(LeafOf(*proxy));
    // Most moves put the leaf back where it was, or leave it there.
    if (after == before)
        Refresh(index, after.parent, nullptr);
    else
        Refresh(index, before.grandparent, after.parent);
    if (jumped)
        for (btDbvt& set : tree.m_sets) set.m_lkhd = kReinsertLookAhead;
    Grow(aabbMin, aabbMax);
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                                btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                const btVector3& aabbMax) {
    // One callback across the trees: a closest-hit query's shortened reach carries over.
    ForEachTree(occupied_ & walked_,
                [&](int i) { trees_[i]->rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax); });
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    ForEachTree(occupied_ & walked_, [&](int i) {
        if (!Mirrored(i) && 2 * ++unmirroredWalks_[i] >= counts_[i]) Mirror(i);
        if (!Mirrored(i)) {
            trees_[i]->aabbTest(aabbMin, aabbMax, callback);
            return;
        }
        // The sets in the order btDbvtBroadphase::aabbTest walks them; like it, a walk goes
        // on whatever the callback answers.
        for (const btDbvt& set : trees_[i]->m_sets)
            tree_mirror::Walk(set, aabbMin, aabbMax,
                              [&](btBroadphaseProxy* entry) { callback.process(entry); });
    });
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Bullet's pair pass rearranges the trees in ways not followed node by node.
    ForEachTree(occupied_, [&](int i) {
        trees_[i]->calculateOverlappingPairs(dispatcher);
        mirrored_ &= ~(uint64_t{1} << i);
    });
}

void LayeredBroadphase::ExactBounds() const {
    boundsLo_ = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    boundsHi_ = -boundsLo_;
    ForEachTree(occupied_, [&](int i) {
        btVector3 lo, hi;
        trees_[i]->getBroadphaseAabb(lo, hi);
        boundsLo_.setMin(lo);
        boundsHi_.setMax(hi);
    });
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    if (!occupied_) {
        aabbMin = aabbMax = btVector3(0, 0, 0);
        return;
    }
    if (++boundsAsked_ >= kExactBoundsEvery) {
        boundsAsked_ = 0;
        ExactBounds();
    }
    aabbMin = boundsLo_;
    aabbMax = boundsHi_;
}

void LayeredBroadphase::resetPool(btDispatcher* dispatcher) {
    for (const std::unique_ptr<btDbvtBroadphase>& tree : trees_)
        if (tree) tree->resetPool(dispatcher);
    mirrored_ = 0;
}

void LayeredBroadphase::Optimize() {
    ForEachTree(occupied_, [&](int i) { Rebuild(i); });
}

void LayeredBroadphase::OptimizeIncremental() {
    ForEachTree(occupied_, [&](int i) {
        for (btDbvt& set : trees_[i]->m_sets) OptimizeSet(i, set, 1 + set.m_leaves / 100);
        // Each arrival and each move puts a node wherever the heap had one free. Arrivals
        // land anywhere; a move keeps its leaf near its old place, so it takes many rounds of
        // moves before the order is lost.
        if (counts_[i] >= kRebuildFrom && (kLayOutAfterArrivals * arrivals_[i] >= counts_[i] ||
                                           moves_[i] >= kLayOutAfterMoves * counts_[i]))
            LayOut(i);
    });
}

void LayeredBroadphase::OptimizeSet(int index, btDbvt& set, int passes) {
    if (!Mirrored(index) || !set.m_root) {
        set.optimizeIncremental(passes);
        return;
    }
    for (int round = 0; round < passes; ++round) {
        const RoundPlan plan = PlanRound(set, turned_);
        const Place before = PlaceOf(plan.leaf);
        set.optimizeIncremental(1);
        const Place after = PlaceOf(plan.leaf);
        // Most rounds of a still tree turn nothing over and put the leaf back where it was.
        if (turned_.empty() && after == before) {
            Refresh(index, after.parent, nullptr);
            continue;
        }
        for (const btDbvtNode* node : turned_) Refresh(index, node, nullptr);
        Refresh(index, plan.grandparent, after.parent);
    }
}

}  // namespace engine::physics_detail
