/*
 * Tests the queue that carries actions from any thread to the one that drains it. The first three
 * tests drive a bare queue through Post and Drain, covering order, counts, duplicates and actions
 * that post more actions. The last goes through an engine's own queue, which Frame drains, to show
 * that a throwing action spoils neither that frame nor the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "engine/core/deferred_queue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

TEST(DeferredQueue, ManyThreadsPostingWhileTheMainThreadDrains) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10000;
    DeferredQueue queue;
    // Starts at -1 so that action 0 of each thread passes the check against i - 1. Order is
    // promised per thread only, since posts of different threads may interleave freely.
    std::vector<int> lastSeen(kThreads, -1);
    std::vector<int> runs(kThreads * kPerThread, 0);
    bool outOfOrder = false;
    std::atomic<int> finished{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue.Post([&, t, i] {
                    // Runs on the draining thread only, so plain writes are fine.
                    ++runs[t * kPerThread + i];
                    if (lastSeen[t] != i - 1) outOfOrder = true;
                    lastSeen[t] = i;
                });
            // Raised after the thread's last post, so once the drain loop reads the full count, an
            // empty queue means that nothing more will come.
            finished.fetch_add(1);
        });
    size_t ran = 0;
    while (finished.load() < kThreads || !queue.Empty()) ran += queue.Drain();
    for (auto& th : threads) th.join();
    ran += queue.Drain();

    EXPECT_EQ(ran, static_cast<size_t>(kThreads * kPerThread));
    EXPECT_FALSE(outOfOrder);
    // ASSERT stops at the first wrong count, where EXPECT could print up to 80000 failures.
    for (int r : runs) ASSERT_EQ(r, 1);
}

TEST(DeferredQueue, SkipIfWaitingKeepsTheFirstPlaceAndNullActionsRunNothing) {
    DeferredQueue queue;
    std::vector<int> order;
    Action<> one = [&] { order.push_back(1); };
    Action<> two = [&] { order.push_back(2); };
    EXPECT_TRUE(queue.Post(one, true));
    EXPECT_TRUE(queue.Post(two, true));
    EXPECT_FALSE(queue.Post(one, true));
    EXPECT_TRUE(queue.Post(nullptr));
    // The refused repeat is not counted, but the null action is: one, two and null make 3.
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(DeferredQueue, ActionsPostedWhileDrainingRunInTheSameDrain) {
    DeferredQueue queue;
    int depth = 0;
    // A std::function, not a plain lambda, so the body can name itself and post itself again. The
    // fifth run sees depth 5 and stops the chain.
    std::function<void()> chain = [&] {
        if (++depth < 5) queue.Post(chain);
    };
    queue.Post(chain);
    queue.Drain();
    EXPECT_EQ(depth, 5);
}

TEST(DeferredQueue, AnyThrowIsLoggedAndTheFrameAndTheRestGoOn) {
    // Not derived from std::exception, and neither is the int below, so a handler for
    // std::exception alone would miss both.
    struct NotAnException {};
    const std::function<void()> throws[] = {
        [] { throw std::runtime_error("boom"); },
        [] { throw 7; },
        [] { throw NotAnException{}; },
    };
    for (const auto& fail : throws) {
        Engine engine;
        LogCapture log;
        int ran = 0;
        engine.mainThreadQueue().Post(fail);
        engine.mainThreadQueue().Post([&] { ++ran; });
        engine.Frame(0.01f);
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "A deferred action failed"));
        engine.mainThreadQueue().Post([&] { ++ran; });
        engine.Frame(0.01f);  // not refused as a frame inside a frame
        EXPECT_EQ(ran, 2);
        EXPECT_FALSE(log.Contains(LogLevel::Error, "inside a frame"));
    }
}

}  // namespace
}  // namespace engine
