#include <gtest/gtest.h>

#include <vector>

#include "engine/core/block_recycler.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

class BlockRecycler : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BlocksAreRecycled()) GTEST_SKIP() << "this build hands every block to the heap";
    }
};

// A block comes back for the next request of its class, whatever the exact size asked; a
// block of another class, or past the largest class, is not taken for it.
TEST_F(BlockRecycler, AFreedBlockServesItsClassAndOnlyItsClass) {
    void* block = RecycledAllocate(100);
    RecycledFree(block, 100);
    void* other = RecycledAllocate(300);  // another class: a block of its own
    EXPECT_NE(other, block);
    void* again = RecycledAllocate(128);  // 100 and 128 share a class
    EXPECT_EQ(again, block);
    RecycledFree(again, 128);
    RecycledFree(other, 300);

    const std::size_t kept = RecycledKept();
    void* large = RecycledAllocate(kLargestRecycled + 1);
    RecycledFree(large, kLargestRecycled + 1);
    EXPECT_EQ(RecycledKept(), kept) << "a large block goes back to the heap";
}

// A class keeps no more than its cap, so a burst of frees does not hold memory for ever.
TEST_F(BlockRecycler, AClassKeepsAtMostItsCap) {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kRecycledPerClass + 10; ++i)
        blocks.push_back(RecycledAllocate(2000));
    const std::size_t before = RecycledKept();
    for (void* block : blocks) RecycledFree(block, 2000);
    EXPECT_LE(RecycledKept() - before, kRecycledPerClass);
}

// A crowd of blocks out at once (an attack routine for each swinging NPC) grows as a vector
// does: a class run dry makes as many again as it has made, kept for the next ones, so a
// crowd rising to a new height does not ask the heap at every step; never more spare than out.
TEST_F(BlockRecycler, AClassRunDryMakesAheadAsManyAsItHasMade) {
    constexpr std::size_t kSize = 3000;  // a class nothing else here uses
    const std::size_t before = RecycledKept();
    std::vector<void*> crowd;
    for (int i = 0; i < 64; ++i) crowd.push_back(RecycledAllocate(kSize));
    const std::size_t spare = RecycledKept() - before;
    EXPECT_GT(spare, 0u);
    EXPECT_LE(spare, crowd.size());
    // The crowd back and out again, as large: all of it from what is kept.
    for (void* block : crowd) RecycledFree(block, kSize);
    const std::size_t kept = RecycledKept();
    for (void*& block : crowd) block = RecycledAllocate(kSize);
    EXPECT_EQ(RecycledKept(), kept - crowd.size());
    for (void* block : crowd) RecycledFree(block, kSize);
}

class Host : public Component {};

// A routine that ended gives its frame and task back, and the next routine takes them: a
// thousand swings one after another keep about as many blocks as the first few did (the
// owner forgets its finished tasks sixteen at a time), not one per swing up to the caps.
TEST_F(BlockRecycler, RoutinesOneAfterAnotherReuseTheirBlocks) {
    Engine engine;
    Host* host = engine.CreateObject("host").AddComponent<Host>();
    auto swing = []() -> Routine { co_await NextFrame(); };
    host->StartRoutine(swing());
    engine.Frame(0.01f);
    const std::size_t kept = RecycledKept();
    for (int i = 0; i < 1000; ++i) {
        host->StartRoutine(swing());
        engine.Frame(0.01f);
    }
    EXPECT_LE(RecycledKept(), kept + 40);
}

}  // namespace
}  // namespace engine
