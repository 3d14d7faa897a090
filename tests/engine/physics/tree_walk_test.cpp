// The candidates' walk of the feet's rays against the broadphase's own box walk: the same
// entries in the same order, whatever the trees hold and however they were moved about.

#include "engine/physics/bullet/tree_walk.h"

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace engine::physics_detail {
namespace {

constexpr int kSolid = btBroadphaseProxy::AllFilter & ~LayeredBroadphase::kTriggerMark;
constexpr int kTrigger = btBroadphaseProxy::AllFilter;

struct Collect : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(proxy);
        return true;
    }
    std::vector<const btBroadphaseProxy*> found;
};

std::vector<const btBroadphaseProxy*> BroadphaseWalk(LayeredBroadphase& broadphase, uint64_t trees,
                                                     const btVector3& lo, const btVector3& hi) {
    Collect collect;
    const LayeredBroadphase::Walk walk(broadphase, trees);
    broadphase.aabbTest(lo, hi, collect);
    return collect.found;
}

template <size_t kInline = 64>
std::vector<const btBroadphaseProxy*> OwnWalk(LayeredBroadphase& broadphase, uint64_t trees,
                                              const btVector3& lo, const btVector3& hi) {
    std::vector<const btBroadphaseProxy*> found;
    ForEachEntryMeeting<kInline>(broadphase, trees, lo, hi,
                                 [&](const btBroadphaseProxy* proxy) { found.push_back(proxy); });
    return found;
}

class TreeWalkTest : public ::testing::Test {
protected:
    // The trees do not own their entries.
    void TearDown() override {
        for (btBroadphaseProxy* p : owned) broadphase.destroyProxy(p, &dispatcher);
    }
    btBroadphaseProxy* Own(btBroadphaseProxy* p) {
        owned.push_back(p);
        return p;
    }
    btVector3 Point(float reach) {
        return {random.Range(-reach, reach), random.Range(-reach, reach),
                random.Range(-reach, reach)};
    }
    // A box of up to `size` on a side around a random point.
    std::pair<btVector3, btVector3> Box(float reach, float size) {
        const btVector3 c = Point(reach);
        const btVector3 h(random.Range(0.0f, size), random.Range(0.0f, size),
                          random.Range(0.0f, size));
        return {c - h, c + h};
    }
    btBroadphaseProxy* Add(int layer, bool trigger, float reach, float size) {
        const auto [lo, hi] = Box(reach, size);
        btBroadphaseProxy* p = broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, &tag, 1 << layer,
                                                      trigger ? kTrigger : kSolid, nullptr);
        entries.push_back(Own(p));
        return p;
    }
    // What a world of moving bodies and resting level does to the trees between queries.
    void Churn(int moves) {
        for (int i = 0; i < moves && !entries.empty(); ++i) {
            btBroadphaseProxy* p = entries[random.Range(0, static_cast<int>(entries.size()))];
            const auto [lo, hi] = Box(30, 2);
            if (i % 3 == 0)
                broadphase.Move(p, lo, hi, nullptr);
            else
                broadphase.setAabb(p, lo, hi, nullptr);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        broadphase.OptimizeIncremental();
    }

    // Bullet's pair pass moves the entries that stay put into its set of resting ones.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    LayeredBroadphase broadphase;
    std::vector<btBroadphaseProxy*> entries;  // those the churn moves
    std::vector<btBroadphaseProxy*> owned;    // every entry made, for TearDown
    int tag = 0;
    Random random{5};
};

TEST_F(TreeWalkTest, MeetsTheBroadphaseWalksEntriesInItsOrder) {
    // A floor under everything, a level of resting boxes, bodies and triggers on a few
    // layers; the queries are rays' boxes of every size, some meeting nothing.
    Own(broadphase.createProxy(btVector3(-100, -1, -100), btVector3(100, 0, 100),
                               BOX_SHAPE_PROXYTYPE, &tag, 1, kSolid, nullptr));
    for (int i = 0; i < 300; ++i) Add(0, false, 60, 1.5f);
    for (int i = 0; i < 80; ++i) Add(i % 4, i % 5 == 0, 20, 3);
    const std::array<uint64_t, 5> treeSets = {
        LayeredBroadphase::TreesOf(1u, false), LayeredBroadphase::TreesOf(1u, true),
        LayeredBroadphase::TreesOf(0b1010u, true), LayeredBroadphase::kAllTrees, 0};
    struct Stage {
        const char* name;
        int moves;  // between the rounds of queries
        bool rebuild;
    };
    const Stage stages[] = {{"fresh", 0, false},
                            {"after the pair passes settled the resting boxes", 0, false},
                            {"with bodies moving", 40, false},
                            {"rebuilt whole", 0, true},
                            {"moving again after the rebuild", 60, false}};
    int met = 0;
    bool bothSets = false;  // a tree with moving and resting entries at once
    for (const Stage& stage : stages) {
        if (stage.rebuild) broadphase.Optimize();
        for (int round = 0; round < 10; ++round) {
            Churn(stage.moves);
            const btDbvtBroadphase& level = *broadphase.tree(0);
            bothSets = bothSets || (level.m_sets[0].m_leaves > 0 && level.m_sets[1].m_leaves > 0);
            for (int q = 0; q < 40; ++q) {
                const auto [lo, hi] = Box(40, q % 2 ? 1.0f : 12.0f);
                for (uint64_t trees : treeSets) {
                    SCOPED_TRACE(std::string(stage.name) + ", trees " + std::to_string(trees));
                    const auto want = BroadphaseWalk(broadphase, trees, lo, hi);
                    ASSERT_EQ(OwnWalk(broadphase, trees, lo, hi), want);
                    met += static_cast<int>(want.size());
                }
            }
        }
        if (stage.moves == 0 && !stage.rebuild)
            for (int i = 0; i < 10; ++i) broadphase.calculateOverlappingPairs(&dispatcher);
    }
    EXPECT_GT(met, 2000) << "the queries must meet entries for the order to mean anything";
    EXPECT_TRUE(bothSets) << "the walk of both of Bullet's sets in one tree went untried";
}

TEST_F(TreeWalkTest, AWalkDeeperThanItsInlineRoomGoesOn) {
    // Boxes nested one inside the next: every query meets all of them, so the walk's stack
    // outgrows a room of two and then its first move to the heap.
    for (int i = 0; i < 400; ++i) {
        const float h = 1.0f + static_cast<float>(i);
        entries.push_back(
            Own(broadphase.createProxy(btVector3(-h, -h, -h), btVector3(h, h, h),
                                       BOX_SHAPE_PROXYTYPE, &tag, 1, kSolid, nullptr)));
    }
    const btVector3 lo(-0.5f, -0.5f, -0.5f), hi(0.5f, 0.5f, 0.5f);
    const auto want = BroadphaseWalk(broadphase, LayeredBroadphase::kAllTrees, lo, hi);
    ASSERT_EQ(want.size(), entries.size());
    EXPECT_EQ(OwnWalk<2>(broadphase, LayeredBroadphase::kAllTrees, lo, hi), want);
    EXPECT_EQ(OwnWalk(broadphase, LayeredBroadphase::kAllTrees, lo, hi), want);
}

}  // namespace
}  // namespace engine::physics_detail
