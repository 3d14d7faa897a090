// The broadphase split by layer and kind: where an entry is filed, which trees a query
// walks, and that a crowd arriving in rows leaves its tree shallow.

#include "engine/physics/bullet/layered_broadphase.h"

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::physics_detail {
namespace {

constexpr int kSolid = btBroadphaseProxy::AllFilter & ~LayeredBroadphase::kTriggerMark;
constexpr int kTrigger = btBroadphaseProxy::AllFilter;

// What a box or ray walk of the trees hands over, in the order it comes.
template <class Callback>
struct Collecting : Callback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(proxy->m_clientObject);
        return true;
    }
    std::vector<void*> found;
};
using Collect = Collecting<btBroadphaseAabbCallback>;
using CollectRay = Collecting<btBroadphaseRayCallback>;

TEST(LayeredBroadphaseTest, EntriesAreFiledByLayerAndKind) {
    struct Case {
        int group;
        int mask;
        int tree;
    };
    const Case cases[] = {
        {1 << 0, kSolid, 0},     {1 << 0, kTrigger, 1}, {1 << 2, kSolid, 4},
        {1 << 16, kTrigger, 33}, {1 << 31, kSolid, 62}, {1 << 31, kTrigger, 63},
        {0, kSolid, 0},  // no layer bit: the default layer's tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(LayeredBroadphase::TreeOf(c.group, c.mask), c.tree);
    }
    EXPECT_EQ(LayeredBroadphase::TreesOf(1u << 2, false), uint64_t{1} << 4);
    EXPECT_EQ(LayeredBroadphase::TreesOf(1u << 2, true), uint64_t{3} << 4);
    EXPECT_EQ(LayeredBroadphase::TreesOf((1u << 0) | (1u << 31), false),
              (uint64_t{1} << 0) | (uint64_t{1} << 62));
    EXPECT_EQ(LayeredBroadphase::TreesOf(~0u, true), LayeredBroadphase::kAllTrees);
    EXPECT_EQ(LayeredBroadphase::TreesOf(0u, true), 0u);
}

TEST(LayeredBroadphaseTest, AQueryWalksOnlyTheTreesItAsksFor) {
    LayeredBroadphase broadphase;
    int solid = 0, zone = 0, other = 0;
    const btVector3 lo(-1, -1, -1), hi(1, 1, 1);
    btBroadphaseProxy* solidEntry =
        broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, &solid, 1 << 3, kSolid, nullptr);
    btBroadphaseProxy* zoneEntry =
        broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, &zone, 1 << 3, kTrigger, nullptr);
    btBroadphaseProxy* otherEntry =
        broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, &other, 1 << 5, kSolid, nullptr);
    struct Case {
        uint64_t trees;
        std::vector<void*> expected;
    };
    const Case cases[] = {
        {LayeredBroadphase::kAllTrees, {&solid, &zone, &other}},
        {LayeredBroadphase::TreesOf(1u << 3, false), {&solid}},
        {LayeredBroadphase::TreesOf(1u << 3, true), {&solid, &zone}},
        {LayeredBroadphase::TreesOf(1u << 5, true), {&other}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trees);
        Collect box;
        {
            const LayeredBroadphase::Walk walk(broadphase, c.trees);
            broadphase.aabbTest(lo, hi, box);
        }
        EXPECT_EQ(box.found, c.expected);
    }
    // Outside a walk everything is seen again; a moved entry stays in its tree.
    broadphase.setAabb(solidEntry, lo + btVector3(10, 0, 0), hi + btVector3(10, 0, 0), nullptr);
    Collect far;
    broadphase.aabbTest(lo + btVector3(10, 0, 0), hi + btVector3(10, 0, 0), far);
    EXPECT_EQ(far.found, std::vector<void*>{&solid});
    broadphase.destroyProxy(solidEntry, nullptr);
    EXPECT_EQ(broadphase.occupied(), (uint64_t{1} << 7) | (uint64_t{1} << 10));
    // The world takes its entries out before it goes; so does this test.
    broadphase.destroyProxy(zoneEntry, nullptr);
    broadphase.destroyProxy(otherEntry, nullptr);
    EXPECT_EQ(broadphase.occupied(), 0u);
}

TEST(LayeredBroadphaseTest, ACrowdArrivingInRowsLeavesAShallowTree) {
    LayeredBroadphase broadphase;
    constexpr int kCount = 2000;
    std::vector<btBroadphaseProxy*> proxies;
    for (int i = 0; i < kCount; ++i) {
        const btVector3 at((i % 40) * 4.0f, 0, (i / 40) * 4.0f);
        proxies.push_back(
            broadphase.createProxy(at - btVector3(0.5f, 1, 0.5f), at + btVector3(0.5f, 1, 0.5f),
                                   CAPSULE_SHAPE_PROXYTYPE, nullptr, 1 << 2, kSolid, nullptr));
    }
    const btDbvt& tree = broadphase.tree(4)->m_sets[0];
    ASSERT_EQ(tree.m_leaves, kCount);
    // A balanced tree of 2000 leaves is 11 deep; grown in rows without a rebuild it is
    // several times that.
    EXPECT_LE(btDbvt::maxdepth(tree.m_root), 2 * static_cast<int>(std::log2(kCount)) + 2);
    for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, nullptr);
    EXPECT_EQ(broadphase.occupied(), 0u);
}

// The area of every branch's box: what a walk of the tree pays for in boxes it must open.
float BranchArea(const btDbvtNode* node) {
    if (!node || node->isleaf()) return 0;
    const btVector3 e = node->volume.Lengths();
    return 2 * (e.x() * e.y() + e.y() * e.z() + e.z() * e.x()) + BranchArea(node->childs[0]) +
           BranchArea(node->childs[1]);
}

TEST(LayeredBroadphaseTest, LeavesThatJumpAcrossTheWorldDoNotStretchTheTree) {
    // A pooled object placed anew, a body set down elsewhere: its leaf belongs by its new
    // neighbours, not a few levels above its old place, whose branches would then span the
    // world. Compared with a tree built afresh from the same boxes.
    constexpr int kCount = 2000;
    const btVector3 half(0.3f, 0.3f, 0.3f);
    auto spot = [](int i, int step) {
        const int k = i + 7919 * step;
        return btVector3(static_cast<float>(k % 97) * 2.0f, 0, static_cast<float>(k % 89) * 2.0f);
    };
    LayeredBroadphase moved;
    std::vector<btBroadphaseProxy*> proxies;
    std::vector<int> lastStep(kCount, 0);
    for (int i = 0; i < kCount; ++i) {
        const btVector3 at = spot(i, 0);
        proxies.push_back(moved.createProxy(at - half, at + half, SPHERE_SHAPE_PROXYTYPE, nullptr,
                                            1 << 3, kSolid, nullptr));
    }
    for (int step = 1; step <= 100; ++step) {
        for (int i = step % 10; i < kCount; i += 10) {  // a tenth jumps each step
            const btVector3 at = spot(i, step);
            moved.setAabb(proxies[i], at - half, at + half, nullptr);
            lastStep[i] = step;
        }
        moved.OptimizeIncremental();
    }
    LayeredBroadphase fresh;
    std::vector<btBroadphaseProxy*> freshProxies;
    for (int i = 0; i < kCount; ++i) {
        const btVector3 at = spot(i, lastStep[i]);
        freshProxies.push_back(fresh.createProxy(at - half, at + half, SPHERE_SHAPE_PROXYTYPE,
                                                 nullptr, 1 << 3, kSolid, nullptr));
    }
    fresh.Optimize();
    const float movedArea = BranchArea(moved.tree(6)->m_sets[0].m_root);
    const float freshArea =
        BranchArea(fresh.tree(6)->m_sets[0].m_root) + BranchArea(fresh.tree(6)->m_sets[1].m_root);
    EXPECT_LT(movedArea, 3 * freshArea) << movedArea << " against " << freshArea;
    for (btBroadphaseProxy* p : proxies) moved.destroyProxy(p, nullptr);
    for (btBroadphaseProxy* p : freshProxies) fresh.destroyProxy(p, nullptr);
}

TEST(LayeredBroadphaseTest, ACrowdMovingAboutStaysShallowAndIsFoundWhereItIs) {
    // Each moved leaf goes back in near its old place rather than from the root: the tree
    // must neither grow deep nor lose a leaf while everything keeps moving, with the few
    // reinsertions from the top that each physics step makes (see OptimizeIncremental).
    LayeredBroadphase broadphase;
    constexpr int kCount = 2000;
    constexpr int kSteps = 200;
    const btVector3 half(0.5f, 1, 0.5f);
    auto center = [](int i, int step) {
        const float a = 0.05f * static_cast<float>(step) + static_cast<float>(i);
        // Most walk round small circles; one in ten crosses the crowd.
        const float reach = i % 10 == 0 ? 0.5f * static_cast<float>(step) : 1.5f;
        return btVector3((i % 40) * 4.0f + reach * std::cos(a), 0,
                         (i / 40) * 4.0f + reach * std::sin(a));
    };
    std::vector<btBroadphaseProxy*> proxies;
    proxies.reserve(kCount);  // each entry's slot names it
    for (int i = 0; i < kCount; ++i) {
        const btVector3 at = center(i, 0);
        proxies.push_back(broadphase.createProxy(at - half, at + half, CAPSULE_SHAPE_PROXYTYPE,
                                                 proxies.data() + i, 1 << 2, kSolid, nullptr));
    }
    for (int step = 1; step <= kSteps; ++step) {
        for (int i = 0; i < kCount; ++i) {
            const btVector3 at = center(i, step);
            broadphase.setAabb(proxies[i], at - half, at + half, nullptr);
        }
        broadphase.OptimizeIncremental();
    }
    const btDbvt& tree = broadphase.tree(4)->m_sets[0];
    ASSERT_EQ(tree.m_leaves, kCount);
    EXPECT_LE(btDbvt::maxdepth(tree.m_root), 2 * static_cast<int>(std::log2(kCount)) + 2);
    // Boxes round spots across the crowd find exactly the entries whose boxes they meet.
    for (int q = 0; q < 50; ++q) {
        const btVector3 at(static_cast<float>(q % 10) * 16.0f + 1.0f, 0,
                           static_cast<float>(q / 10) * 40.0f + 3.0f);
        const btVector3 lo = at - btVector3(3, 3, 3), hi = at + btVector3(3, 3, 3);
        Collect box;
        broadphase.aabbTest(lo, hi, box);
        std::vector<void*> expected;
        for (int i = 0; i < kCount; ++i)
            if (TestAabbAgainstAabb2(lo, hi, proxies[i]->m_aabbMin, proxies[i]->m_aabbMax))
                expected.push_back(proxies.data() + i);
        std::sort(box.found.begin(), box.found.end());
        // The tree's leaves are a margin larger than the entries' boxes: it may hand over an
        // entry that only just misses, never leave one out.
        for (void* e : expected)
            EXPECT_TRUE(std::binary_search(box.found.begin(), box.found.end(), e)) << q;
        EXPECT_LE(box.found.size(), expected.size() + 4) << q;
    }
    for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, nullptr);
}

// Checks every link of `set`: each child names its parent, each leaf's entry names its
// leaf, each branch's box holds its children's; returns the leaves met.
int CheckLinks(const btDbvt& set) {
    if (!set.m_root) return 0;
    EXPECT_EQ(set.m_root->parent, nullptr);
    int leaves = 0;
    std::vector<const btDbvtNode*> stack{set.m_root};
    while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (node->isleaf()) {
            ++leaves;
            EXPECT_EQ(static_cast<const btDbvtProxy*>(node->data)->leaf, node);
            continue;
        }
        for (const btDbvtNode* child : node->childs) {
            EXPECT_EQ(child->parent, node);
            EXPECT_TRUE(node->volume.Contain(child->volume));
            stack.push_back(child);
        }
    }
    EXPECT_EQ(leaves, set.m_leaves);
    return leaves;
}

TEST(LayeredBroadphaseTest, ATreeLaidOutAgainKeepsItsLinksAndAnswersAsBruteForce) {
    // The nodes of a tree move to fresh memory in walk order when it is rebuilt, and again
    // after many arrivals or moves, but not for pooled entries that leave and come back;
    // every leaf's entry must follow its leaf, and boxes and rays must find what a pass over
    // every entry finds, before and after further moves.
    constexpr int kCount = 600;
    const btVector3 half(0.4f, 0.9f, 0.4f);
    auto center = [](int i, int step) {
        const float a = 0.1f * static_cast<float>(step) + static_cast<float>(i);
        return btVector3((i % 30) * 3.0f + std::cos(a), 0.5f * std::sin(a), (i / 30) * 3.0f);
    };
    enum class Then { Optimize, Arrive, Cycle, MoveLong, Stay };
    struct Case {
        const char* name;
        Then then;
        bool laidOut;  // whether the leaves are expected in fresh memory afterwards
    };
    const Case cases[] = {
        {"rebuilt", Then::Optimize, true},
        {"a crowd arrives", Then::Arrive, true},
        {"a quarter goes back to a pool and comes out again", Then::Cycle, false},
        {"everyone walks a long while", Then::MoveLong, true},
        {"a few steps of walking", Then::Stay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredBroadphase broadphase;
        std::vector<btBroadphaseProxy*> proxies;
        proxies.reserve(2 * kCount);  // each entry's slot names it
        auto arrive = [&](int n) {
            for (int k = 0; k < n; ++k) {
                const int i = static_cast<int>(proxies.size());
                const btVector3 at = center(i, 0);
                proxies.push_back(
                    broadphase.createProxy(at - half, at + half, CAPSULE_SHAPE_PROXYTYPE,
                                           proxies.data() + i, 1 << 2, kSolid, nullptr));
            }
        };
        int step = 0;
        auto walk = [&](int steps) {
            for (int s = 0; s < steps; ++s) {
                ++step;
                for (size_t i = 0; i < proxies.size(); ++i) {
                    const btVector3 at = center(static_cast<int>(i), step);
                    broadphase.setAabb(proxies[i], at - half, at + half, nullptr);
                }
                broadphase.OptimizeIncremental();
            }
        };
        arrive(kCount);
        broadphase.Optimize();
        walk(1);  // the arrivals were laid out by the rebuild: nothing to do yet
        std::vector<const btDbvtNode*> before;
        for (const btBroadphaseProxy* p : proxies)
            before.push_back(static_cast<const btDbvtProxy*>(p)->leaf);
        switch (c.then) {
            case Then::Optimize:
                broadphase.Optimize();
                break;
            case Then::Arrive:
                arrive(kCount / 4);
                broadphase.OptimizeIncremental();
                break;
            case Then::Cycle:
                for (int i = kCount - kCount / 4; i < kCount; ++i) {
                    broadphase.destroyProxy(proxies[i], nullptr);
                    const btVector3 at = center(i, step);
                    proxies[i] =
                        broadphase.createProxy(at - half, at + half, CAPSULE_SHAPE_PROXYTYPE,
                                               proxies.data() + i, 1 << 2, kSolid, nullptr);
                }
                broadphase.OptimizeIncremental();
                break;
            case Then::MoveLong:
                walk(70);
                break;
            case Then::Stay:
                walk(3);
                break;
        }
        // The entries that came out of the pool again have new leaves whatever happened.
        const int kept = c.then == Then::Cycle ? kCount - kCount / 4 : kCount;
        int moved = 0;
        for (int i = 0; i < kept; ++i)
            moved += static_cast<const btDbvtProxy*>(proxies[i])->leaf != before[i];
        EXPECT_EQ(moved, c.laidOut ? kept : 0);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const btDbvtBroadphase& tree = *broadphase.tree(4);
            EXPECT_EQ(CheckLinks(tree.m_sets[0]) + CheckLinks(tree.m_sets[1]),
                      static_cast<int>(proxies.size()));
            for (int q = 0; q < 20; ++q) {
                const btVector3 at(static_cast<float>(q % 5) * 18.0f, 0,
                                   static_cast<float>(q / 5) * 15.0f);
                const btVector3 lo = at - btVector3(4, 2, 4), hi = at + btVector3(4, 2, 4);
                Collect box;
                broadphase.aabbTest(lo, hi, box);
                const btVector3 from = at + btVector3(0, 5, -3), to = at + btVector3(9, -5, 8);
                CollectRay ray;
                ray.m_lambda_max = 1;
                const btVector3 dir = (to - from).normalized();
                for (int k = 0; k < 3; ++k) {
                    ray.m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
                    ray.m_signs[k] = ray.m_rayDirectionInverse[k] < 0;
                }
                ray.m_lambda_max = dir.dot(to - from);
                broadphase.rayTest(from, to, ray, btVector3(0, 0, 0), btVector3(0, 0, 0));
                std::vector<void*> inBox, onRay;
                for (size_t i = 0; i < proxies.size(); ++i) {
                    const btVector3& plo = proxies[i]->m_aabbMin;
                    const btVector3& phi = proxies[i]->m_aabbMax;
                    if (TestAabbAgainstAabb2(lo, hi, plo, phi)) inBox.push_back(proxies.data() + i);
                    btScalar param = 1;
                    btVector3 normal;
                    if (btRayAabb(from, to, plo, phi, param, normal))
                        onRay.push_back(proxies.data() + i);
                }
                for (std::vector<void*>* found : {&box.found, &ray.found})
                    std::sort(found->begin(), found->end());
                // The tree's leaves are a margin larger than the entries' boxes: it may hand
                // over an entry that only just misses, never leave one out.
                for (void* e : inBox)
                    EXPECT_TRUE(std::binary_search(box.found.begin(), box.found.end(), e)) << q;
                for (void* e : onRay)
                    EXPECT_TRUE(std::binary_search(ray.found.begin(), ray.found.end(), e)) << q;
                EXPECT_LE(box.found.size(), inBox.size() + 4) << q;
                EXPECT_LE(ray.found.size(), onRay.size() + 4) << q;
            }
            walk(2);  // and again once the laid-out tree has been moved about
        }
        for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, nullptr);
        EXPECT_EQ(broadphase.occupied(), 0u);
    }
}

}  // namespace
}  // namespace engine::physics_detail
