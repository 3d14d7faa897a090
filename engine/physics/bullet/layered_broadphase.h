#pragma once
// The broadphase of the physics world: one bounding-volume tree per layer, and for each layer
// one tree of its triggers and one of its solid colliders. Nearly every question the game
// asks leaves most layers out (a foot looks for the ground, not for hit boxes; an aggro
// volume looks for bodies, not for the level), so a query walks only the trees of the
// layers it can accept, and the entries it would turn down one by one are never met.
// Engine-internal.
//
// Which trees a walk covers is set for the length of a query by a `Walk` scope (all of them
// outside one): Bullet's own queries (convex sweeps, contact tests) walk the broadphase
// through this interface without knowing the query's layers. An entry's tree follows from
// the filter group (its layer's bit) and mask (the trigger mark) it was made with; those do
// not change while it lives (a collider that changes layer or kind gets a new entry).

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace engine::physics_detail {

class LayeredBroadphase : public btBroadphaseInterface {
public:
    static constexpr int kLayers = 32;
    static constexpr int kTrees = 2 * kLayers;
    // The mark in an entry's filter mask that makes it a trigger's.
    static constexpr int kTriggerMark = 1 << 30;
    static constexpr uint64_t kAllTrees = ~uint64_t{0};
    // The trees of triggers: the odd ones.
    static constexpr uint64_t kTriggerTrees = 0xAAAAAAAAAAAAAAAAull;

    // The tree of an entry made with this filter group and mask.
    static int TreeOf(int group, int mask);
    // The trees holding colliders of the layers in `layerMask`: their solid ones, and their
    // triggers too when `triggers` is set.
    static uint64_t TreesOf(uint32_t layerMask, bool triggers);

    LayeredBroadphase();
    ~LayeredBroadphase() override;

    // How many entries tree `index` holds.
    int Count(int index) const { return counts_[static_cast<size_t>(index)]; }

    // Limits the trees walked to `trees` until it ends; nests.
    class Walk {
    public:
        Walk(LayeredBroadphase& broadphase, uint64_t trees)
            : broadphase_(broadphase), saved_(broadphase.walked_) {
            broadphase_.walked_ = trees;
        }
        ~Walk() { broadphase_.walked_ = saved_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        LayeredBroadphase& broadphase_;
        uint64_t saved_;
    };

    // The tree `index`, or null while nothing was ever put in it.
    btDbvtBroadphase* tree(int index) { return trees_[index].get(); }
    // The trees that hold an entry now.
    uint64_t occupied() const { return occupied_; }

    // Told of the box of every entry made, and of every entry given a box or taken away
    // through the btBroadphaseInterface, so that a copy of the boxes kept elsewhere stays
    // true. Move does not tell: its caller knows what it moved.
    class Listener {
    public:
        virtual void EntryPlaced(btBroadphaseProxy& proxy) = 0;
        virtual void EntryDropped(btBroadphaseProxy& proxy) = 0;

    protected:
        ~Listener() = default;
    };
    void SetListener(Listener* listener) { listener_ = listener; }
    // setAabb, with no word to the listener.
    void Move(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
              btDispatcher* dispatcher);

    // Whether a box walk of the tree `index` reads the copy of its nodes (tree_mirror.h)
    // rather than the nodes, and whether that copy is true now (for tests).
    bool Mirrored(int index) const { return (mirrored_ >> index) & 1; }
    bool MirrorMatches(int index) const;

    // Rebuilds every tree from scratch; worth it after many colliders arrived at once.
    void Optimize();
    // Reinserts a few leaves of each tree, as Bullet's pair pass would, so trees stay
    // shallow while things keep moving.
    void OptimizeIncremental();

    // btBroadphaseInterface
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int group, int mask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                 const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairCache_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairCache_; }
    // A box round everything, perhaps a little larger than the entries now reach: it grows
    // as they move and is worked out afresh now and then, as every query asks for it.
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override {}

private:
    btDbvtBroadphase& TreeFor(int index);
    // Moves the nodes of `set` to fresh memory in the order a walk from the root meets
    // them: Bullet allocates each node on its own, wherever the heap has room, so a walk of a
    // tree too large for the cache would miss at nearly every node. The tree's shape, its
    // boxes and its entries stay as they were; only where the nodes lie changes.
    void LayOutInWalkOrder(btDbvt& set);
    // Rebuilds the tree `index` whole, its nodes laid out in walk order.
    void Rebuild(int index);
    // Lays out both sets of the tree `index` in walk order.
    void LayOut(int index);
    // Copies the tree `index` whole for box walks; a tree with a node outside the pool keeps
    // none.
    void Mirror(int index);
    // Brings the copy of the tree `index` up to date after a change below `a` and `b`.
    void Refresh(int index, const btDbvtNode* a, const btDbvtNode* b);
    // Bullet's incremental pass over `set`, one round at a time, its copy brought up to date
    // after each.
    void OptimizeSet(int index, btDbvt& set, int passes);
    static int TreeOf(const btBroadphaseProxy& proxy) {
        return TreeOf(proxy.m_collisionFilterGroup, proxy.m_collisionFilterMask);
    }

    // Nothing here needs the pair lists Bullet's broadphase would keep (triggers ask the
    // trees themselves), so every tree shares one that keeps none.
    btNullPairCache pairCache_;
    std::array<std::unique_ptr<btDbvtBroadphase>, kTrees> trees_;
    void Grow(const btVector3& lo, const btVector3& hi) {
        boundsLo_.setMin(lo);
        boundsHi_.setMax(hi);
    }
    void ExactBounds() const;

    std::array<int, kTrees> counts_{};
    mutable btVector3 boundsLo_{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    mutable btVector3 boundsHi_{-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
    mutable int boundsAsked_ = 0;
    static constexpr int kExactBoundsEvery = 256;
    // How many entries each tree held when it was last rebuilt whole; smaller trees are
    // never rebuilt on their own, as a walk of a few leaves costs nothing however they lie.
    std::array<int, kTrees> builtCounts_{};
    static constexpr int kRebuildFrom = 32;
    // Entries made and moves made in each tree since its nodes were last laid out in walk
    // order. OptimizeIncremental lays a tree out again once an eighth of its entries are
    // new, or once it has seen as many moves as 64 steps of all of them moving: a copy of
    // the tree spread over that many steps costs less than one more miss per step. An entry
    // that fills a place one dropped left counts as a move (see createProxy).
    std::array<int, kTrees> arrivals_{};
    std::array<int64_t, kTrees> moves_{};
    // Entries dropped and not yet replaced by a new one, per tree.
    std::array<int, kTrees> vacancies_{};
    static constexpr int kLayOutAfterArrivals = 8;
    static constexpr int64_t kLayOutAfterMoves = 64;
    uint64_t occupied_ = 0;
    // The trees whose copy for box walks is true. A change this class cannot follow node by
    // node (Bullet's own pair pass, a reset) drops a tree's copy; the tree is copied again
    // once it has been walked half as many times as it has entries since: a copy reads about
    // three lines a leaf, and each walk of the copy saves about one a level.
    uint64_t mirrored_ = 0;
    std::array<int, kTrees> unmirroredWalks_{};
    uint64_t walked_ = kAllTrees;
    Listener* listener_ = nullptr;
    // Scratch of LayOutInWalkOrder: the nodes it replaced, and the pairs (old, copy) whose
    // children are still to copy.
    std::vector<btDbvtNode*> laidOut_;
    std::vector<std::pair<btDbvtNode*, btDbvtNode*>> layStack_;
    // Scratch of OptimizeSet: the nodes a round's turns change.
    std::vector<const btDbvtNode*> turned_;
};

}  // namespace engine::physics_detail
