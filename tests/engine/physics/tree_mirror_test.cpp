// The copy of the broadphase trees that box walks read: after every kind of change the
// broadphase makes, each inner node's copy matches it, and a walk of the copy hands over
// exactly the entries Bullet's own walk of the tree does, in the same order.

#include "engine/physics/bullet/tree_mirror.h"

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <vector>

#include "engine/physics/bullet/layered_broadphase.h"
#include "engine/physics/bullet/node_pool.h"

namespace engine::physics_detail {
namespace {

constexpr int kSolid = btBroadphaseProxy::AllFilter & ~LayeredBroadphase::kTriggerMark;
constexpr int kLayer = 2;
constexpr int kTree = 2 * kLayer;

struct Collect : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(proxy);
        if (inner) inner();
        return answer;
    }
    std::vector<const btBroadphaseProxy*> found;
    std::function<void()> inner;
    bool answer = true;
};

// What Bullet's own walk of the tree hands over, and what the broadphase's does.
struct Walks {
    std::vector<const btBroadphaseProxy*> bullet, ours;
};

Walks BothWalks(LayeredBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                bool answer = true) {
    Walks w;
    Collect bullet, ours;
    bullet.answer = ours.answer = answer;
    broadphase.tree(kTree)->aabbTest(lo, hi, bullet);
    broadphase.aabbTest(lo, hi, ours);
    w.bullet = bullet.found;
    w.ours = ours.found;
    return w;
}

// A crowd of boxes strewn over the ground that moves, arrives, leaves and jumps at random, the
// broadphase tidying its trees as a physics step would.
class Crowd {
public:
    explicit Crowd(unsigned seed) : random_(seed) {}

    void Add(LayeredBroadphase& broadphase) {
        const btVector3 at(Uniform(0, 60), Uniform(0, 2), Uniform(0, 60));
        ids_.push_back(0);
        entries_.push_back(broadphase.createProxy(at - kHalf, at + kHalf, CAPSULE_SHAPE_PROXYTYPE,
                                                  &ids_.back(), 1 << kLayer, kSolid, nullptr));
    }
    void Remove(LayeredBroadphase& broadphase) {
        if (entries_.empty()) return;
        const size_t i = Pick();
        broadphase.destroyProxy(entries_[i], nullptr);
        entries_.erase(entries_.begin() + static_cast<long>(i));
    }
    // A step's worth of motion for one entry, or a jump across the ground.
    void Move(LayeredBroadphase& broadphase, bool jump) {
        if (entries_.empty()) return;
        btBroadphaseProxy* p = entries_[Pick()];
        const btVector3 middle = (p->m_aabbMin + p->m_aabbMax) * 0.5f;
        const btVector3 at =
            jump ? btVector3(Uniform(0, 60), Uniform(0, 2), Uniform(0, 60))
                 : middle + btVector3(Uniform(-0.3f, 0.3f), 0, Uniform(-0.3f, 0.3f));
        broadphase.setAabb(p, at - kHalf, at + kHalf, nullptr);
    }
    btVector3 Corner() { return {Uniform(-2, 62), Uniform(-1, 3), Uniform(-2, 62)}; }
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random_); }
    size_t Pick() { return std::uniform_int_distribution<size_t>(0, entries_.size() - 1)(random_); }
    void Clear(LayeredBroadphase& broadphase) {
        for (btBroadphaseProxy* p : entries_) broadphase.destroyProxy(p, nullptr);
        entries_.clear();
    }

private:
    const btVector3 kHalf{0.4f, 0.9f, 0.4f};
    std::mt19937 random_;
    // The entries' owners: a deque, so that adding one leaves the others where they are.
    std::deque<int> ids_;
    std::vector<btBroadphaseProxy*> entries_;
};

TEST(TreeMirrorTest, EveryChangeKeepsTheCopyTrueAndWalksTheSameEntriesInTheSameOrder) {
    enum class Op { kArrive, kLeave, kStep, kJump, kTidy, kRebuild };
    struct Case {
        const char* name;
        int start;  // entries made before the changes
        std::vector<Op> ops;
    };
    const std::vector<Case> cases = {
        {"one entry", 1, {Op::kStep, Op::kJump, Op::kTidy, Op::kLeave, Op::kArrive}},
        {"a few", 5, {Op::kStep, Op::kJump, Op::kArrive, Op::kLeave, Op::kTidy}},
        {"a crowd stepping", 300, {Op::kStep, Op::kStep, Op::kStep, Op::kTidy}},
        {"a crowd coming and going", 200, {Op::kArrive, Op::kLeave, Op::kStep, Op::kJump}},
        {"a crowd rebuilt as it moves", 150, {Op::kStep, Op::kJump, Op::kRebuild, Op::kTidy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredBroadphase broadphase;
        Crowd crowd(17);
        for (int i = 0; i < c.start; ++i) crowd.Add(broadphase);
        for (int round = 0; round < 40; ++round) {
            for (const Op op : c.ops) {
                switch (op) {
                    case Op::kArrive:
                        crowd.Add(broadphase);
                        break;
                    case Op::kLeave:
                        crowd.Remove(broadphase);
                        break;
                    case Op::kStep:
                        for (int i = 0; i < 20; ++i) crowd.Move(broadphase, false);
                        break;
                    case Op::kJump:
                        crowd.Move(broadphase, true);
                        break;
                    case Op::kTidy:
                        broadphase.OptimizeIncremental();
                        break;
                    case Op::kRebuild:
                        broadphase.Optimize();
                        break;
                }
                // Every change here is one the broadphase follows node by node.
                ASSERT_TRUE(broadphase.Mirrored(kTree)) << "round " << round;
                ASSERT_TRUE(broadphase.MirrorMatches(kTree)) << "round " << round;
                for (int q = 0; q < 8; ++q) {
                    btVector3 lo = crowd.Corner();
                    const btVector3 hi =
                        lo + btVector3(crowd.Uniform(0, 6), 2, crowd.Uniform(0, 6));
                    const Walks w = BothWalks(broadphase, lo, hi, q % 3 != 0);
                    ASSERT_EQ(w.ours, w.bullet) << "round " << round << " query " << q;
                }
            }
        }
        crowd.Clear(broadphase);
    }
}

TEST(TreeMirrorTest, AStillTreeTidiedRoundAfterRoundKeepsItsCopy) {
    // A tree that does not move keeps its copy through the incremental tidying every step
    // does, which turns nodes over and puts leaves back: it is never copied whole again.
    LayeredBroadphase broadphase;
    Crowd crowd(5);
    for (int i = 0; i < 400; ++i) crowd.Add(broadphase);
    broadphase.Optimize();
    ASSERT_TRUE(broadphase.Mirrored(kTree));
    int kept = 0;
    for (int step = 0; step < 50; ++step) {
        broadphase.OptimizeIncremental();
        kept += broadphase.Mirrored(kTree) ? 1 : 0;
        ASSERT_TRUE(broadphase.MirrorMatches(kTree));
    }
    EXPECT_EQ(kept, 50);
    crowd.Clear(broadphase);
}

TEST(TreeMirrorTest, AWalkInsideAWalkAndAWalkDeeperThanItsStackBothFindWhatBulletFinds) {
    node_pool::Use();
    // A tree grown one leaf at a time along a line, never rebuilt, is a chain hundreds of
    // levels deep.
    btDbvt set;
    std::vector<int> data(600);
    for (size_t i = 0; i < data.size(); ++i) {
        const btVector3 at(static_cast<float>(i) * 0.5f, 0, 0);
        set.insert(btDbvtVolume::FromMM(at - btVector3(1, 1, 1), at + btVector3(1, 1, 1)),
                   &data[i]);
    }
    ASSERT_TRUE(tree_mirror::CopyAll(set));
    ASSERT_TRUE(tree_mirror::Matches(set));
    // Deeper than the walk's own stack holds.
    int depth = 0;
    std::vector<std::pair<const btDbvtNode*, int>> open{{set.m_root, 0}};
    while (!open.empty()) {
        const auto [n, d] = open.back();
        open.pop_back();
        depth = std::max(depth, d);
        if (n->isinternal())
            for (const btDbvtNode* child : n->childs) open.push_back({child, d + 1});
    }
    ASSERT_GT(depth, 200);
    struct Policy : btDbvt::ICollide {
        void Process(const btDbvtNode* leaf) override { found.push_back(leaf->data); }
        std::vector<void*> found;
    };
    const struct { float from, to; } spans[] = {{-5, 400}, {100, 101}, {299, 320}, {-10, -5}};
    for (const auto& s : spans) {
        SCOPED_TRACE(s.from);
        const btVector3 lo(s.from, -1, -1), hi(s.to, 1, 1);
        Policy bullet;
        set.collideTV(set.m_root, btDbvtVolume::FromMM(lo, hi), bullet);
        std::vector<void*> ours;
        tree_mirror::Walk(set, lo, hi, [&](btBroadphaseProxy* p) {
            ours.push_back(p);
            // A walk of another part while this one is under way.
            if (ours.size() == 1) {
                std::vector<void*> nested;
                tree_mirror::Walk(set, btVector3(0, -1, -1), btVector3(2, 1, 1),
                                  [&](btBroadphaseProxy* q) { nested.push_back(q); });
                Policy expected;
                set.collideTV(set.m_root,
                              btDbvtVolume::FromMM(btVector3(0, -1, -1), btVector3(2, 1, 1)),
                              expected);
                EXPECT_EQ(nested, expected.found);
            }
        });
        EXPECT_EQ(ours, bullet.found);
    }
    set.clear();
}

}  // namespace
}  // namespace engine::physics_detail
