// Bullet's broadphase nodes from the node pool: each on a line of its own, a laid-out tree's
// siblings side by side, and every other block passed through as Bullet's own allocator
// makes it.

#include "engine/physics/bullet/node_pool.h"

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/physics/bullet/layered_broadphase.h"

namespace engine::physics_detail {
namespace {

constexpr int kSolid = btBroadphaseProxy::AllFilter & ~LayeredBroadphase::kTriggerMark;

uintptr_t Address(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

TEST(NodePoolTest, NodeSizedBlocksAreSlotsOnALineAndEveryOtherBlockPassesThrough) {
    node_pool::Use();
    struct Case {
        size_t size;
        int alignment;
        bool slot;
    };
    const Case cases[] = {
        {sizeof(btDbvtNode), 16, true},
        {sizeof(btDbvtNode), 64, true},
        {sizeof(btDbvtNode), 128, false},
        {sizeof(btDbvtNode) - 1, 16, false},
        {sizeof(btDbvtNode) + 1, 16, false},
        {sizeof(btDbvtProxy), 16, true},  // two slots, freed as one block
        {sizeof(btDbvtProxy), 128, false},
        {node_pool::kSlot, 16, false},
        {1, 16, false},
        {4096, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes at " << c.alignment);
        // Through Bullet's own entry points: the hook must be the pool's.
        std::vector<void*> blocks;
        for (int i = 0; i < 40; ++i) {
            void* b = btAlignedAlloc(c.size, c.alignment);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(Address(b) % static_cast<uintptr_t>(c.alignment), 0u);
            EXPECT_EQ(node_pool::Holds(b), c.slot);
            if (c.slot) {
                EXPECT_EQ(Address(b) % node_pool::kSlot, 0u);
            }
            std::memset(b, 0xA5, c.size);  // the whole block is the caller's
            blocks.push_back(b);
        }
        // No two live blocks overlap.
        std::vector<uintptr_t> starts;
        for (void* b : blocks) starts.push_back(Address(b));
        std::sort(starts.begin(), starts.end());
        for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], c.size);
        // A freed slot is handed out again before a fresh one.
        void* last = blocks.back();
        blocks.pop_back();
        btAlignedFree(last);
        void* again = btAlignedAlloc(c.size, c.alignment);
        if (c.slot) {
            EXPECT_EQ(again, last);
        }
        blocks.push_back(again);
        for (void* b : blocks) btAlignedFree(b);
    }
    btAlignedFree(nullptr);  // as Bullet's own: nothing to do
}

// A broadphase entry's two slots go back together: the nodes taken after it was freed get
// both, the first and then the one beside it.
TEST(NodePoolTest, AFreedEntryGivesBackBothItsSlots) {
    node_pool::Use();
    void* entry = btAlignedAlloc(sizeof(btDbvtProxy), 16);
    ASSERT_TRUE(node_pool::Holds(entry));
    btAlignedFree(entry);
    std::vector<void*> nodes;
    void* next = nullptr;
    for (int i = 0; i < 100000 && !next; ++i) {
        void* node = btAlignedAlloc(sizeof(btDbvtNode), 16);
        if (node == entry) next = btAlignedAlloc(sizeof(btDbvtNode), 16);
        nodes.push_back(node);
    }
    EXPECT_EQ(Address(next), Address(entry) + node_pool::kSlot);
    for (void* node : nodes) btAlignedFree(node);
    btAlignedFree(next);
}

TEST(NodePoolTest, ABlockMadeTheWayBulletMakesItBeforeTheHookIsFreedThroughIt) {
    // What Bullet's allocator hands out before the hook is set: a heap block with the
    // aligned block inside, its start kept just before. The pool must free it as Bullet would.
    for (const int alignment : {16, 64}) {
        SCOPED_TRACE(alignment);
        const auto align = static_cast<uintptr_t>(alignment);
        auto* real = static_cast<char*>(std::malloc(sizeof(btDbvtNode) + sizeof(void*) + align));
        ASSERT_NE(real, nullptr);
        auto* block =
            reinterpret_cast<void**>((Address(real) + sizeof(void*) + align - 1) & ~(align - 1));
        block[-1] = real;
        EXPECT_FALSE(node_pool::Holds(block));
        node_pool::Free(block);  // a wrong free shows under the address sanitizer
    }
}

// A tree rebuild takes an array for its leaves and frees it at once: the block freed is the
// next one of its power-of-two class handed out, whole (a larger request of the class fits
// it), and one past the class or aligned past 16 goes to the heap as before.
TEST(NodePoolTest, APassingBlockFreedIsHandedToTheNextRequestOfItsClassWhole) {
    node_pool::Use();
    if (!node_pool::KeepsPassingBlocks()) GTEST_SKIP() << "every block goes to the heap here";
    // The second block: the first one again; another (the first is kept for its own class);
    // or whatever the heap gives (the first went back to it).
    enum class Second { Same, Other, Heap };
    struct Case {
        size_t first, second;  // sizes asked one after the other, the first freed between
        Second expect;
    };
    const Case cases[] = {
        {1, 64, Second::Same},        {100, 128, Second::Same},
        {240, 200, Second::Same},     {3000, 4096, Second::Same},
        {40000, 65536, Second::Same}, {100, 4096, Second::Other},
        {65537, 65537, Second::Heap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        void* a = btAlignedAlloc(c.first, 16);
        ASSERT_NE(a, nullptr);
        std::memset(a, 0xA5, c.first);
        btAlignedFree(a);
        void* b = btAlignedAlloc(c.second, 16);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Address(b) % 16, 0u);
        if (c.expect == Second::Same) {
            EXPECT_EQ(b, a);
        } else if (c.expect == Second::Other) {
            EXPECT_NE(b, a);
        }
        std::memset(b, 0x5A, c.second);  // all of it is the block's
        btAlignedFree(b);
    }
    // More freed at once than a class keeps: the rest go back to the heap, and all are freed.
    std::vector<void*> many;
    for (int i = 0; i < 40; ++i) many.push_back(btAlignedAlloc(1000, 16));
    for (void* p : many) btAlignedFree(p);
}

TEST(NodePoolTest, ALaidOutTreeHasEachNodeOnALineAndSiblingsSideBySide) {
    LayeredBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;
    std::vector<int> ids(300);
    const btVector3 half(0.4f, 0.9f, 0.4f);
    for (size_t i = 0; i < ids.size(); ++i) {
        const btVector3 at((i % 20) * 3.0f, 0, (i / 20) * 3.0f);
        proxies.push_back(broadphase.createProxy(at - half, at + half, CAPSULE_SHAPE_PROXYTYPE,
                                                 &ids[i], 1 << 2, kSolid, nullptr));
    }
    broadphase.Optimize();
    int nodes = 0, apart = 0;
    std::vector<const btDbvtNode*> open{broadphase.tree(4)->m_sets[0].m_root};
    while (!open.empty()) {
        const btDbvtNode* n = open.back();
        open.pop_back();
        ++nodes;
        EXPECT_TRUE(node_pool::Holds(n));
        EXPECT_EQ(Address(n) % node_pool::kSlot, 0u);
        if (n->isleaf()) continue;
        const uintptr_t a = Address(n->childs[0]), b = Address(n->childs[1]);
        if ((a > b ? a - b : b - a) != node_pool::kSlot) ++apart;
        open.push_back(n->childs[0]);
        open.push_back(n->childs[1]);
    }
    EXPECT_EQ(nodes, 2 * static_cast<int>(ids.size()) - 1);
    EXPECT_EQ(apart, 0);
    for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, nullptr);
}

TEST(NodePoolTest, ThreadsTakingAndFreeingSlotsAtOnceNeverShareOne) {
    node_pool::Use();
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr int kHeld = 50;
    // Each thread marks the slots it holds with its own number and checks that no other
    // thread wrote there meanwhile.
    std::vector<int> clashes(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &clashes] {
            std::vector<unsigned char*> held;
            for (int r = 0; r < kRounds; ++r) {
                for (int i = 0; i < kHeld; ++i) {
                    auto* b = static_cast<unsigned char*>(btAlignedAlloc(sizeof(btDbvtNode), 16));
                    std::memset(b, t + 1, sizeof(btDbvtNode));
                    held.push_back(b);
                }
                for (unsigned char* b : held) {
                    if (std::count(b, b + sizeof(btDbvtNode), t + 1) !=
                        static_cast<long>(sizeof(btDbvtNode)))
                        ++clashes[static_cast<size_t>(t)];
                    btAlignedFree(b);
                }
                held.clear();
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(clashes[static_cast<size_t>(t)], 0) << t;
}

TEST(NodePoolTest, EachSlotsLineIsItsOwnAndNoSlotLiesOnOne) {
    node_pool::Use();
    // Enough slots to fill more than one chunk.
    std::vector<void*> slots;
    for (int i = 0; i < 2500; ++i) slots.push_back(btAlignedAlloc(sizeof(btDbvtNode), 16));
    std::set<uintptr_t> taken, lines;
    for (void* s : slots) {
        ASSERT_TRUE(node_pool::Holds(s));
        taken.insert(Address(s));
        const void* line = node_pool::LineOf(s);
        EXPECT_EQ(Address(line) % node_pool::kSlot, 0u);
        EXPECT_FALSE(node_pool::Holds(line));
        lines.insert(Address(line));
    }
    EXPECT_EQ(lines.size(), slots.size());
    for (uintptr_t line : lines) EXPECT_EQ(taken.count(line), 0u);
    // Writing every line leaves every slot as its owner left it.
    for (size_t i = 0; i < slots.size(); ++i)
        std::memset(slots[i], static_cast<int>(i % 251), sizeof(btDbvtNode));
    for (void* s : slots) std::memset(node_pool::LineOf(s), 0xEE, node_pool::kSlot);
    for (size_t i = 0; i < slots.size(); ++i) {
        const auto* b = static_cast<const unsigned char*>(slots[i]);
        EXPECT_EQ(std::count(b, b + sizeof(btDbvtNode), static_cast<unsigned char>(i % 251)),
                  static_cast<long>(sizeof(btDbvtNode)))
            << i;
    }
    for (void* s : slots) btAlignedFree(s);
}

}  // namespace
}  // namespace engine::physics_detail
