// The ring queue against std::deque: the same elements in the same order through pushes,
// pops, wraps and growth, and no new block once it holds what it is given.

#include "engine/core/ring_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace engine {
namespace {

// Reads through the queue's iterators, so iteration is checked apart from indexing.
template <class T>
std::vector<T> Read(const RingQueue<T>& queue) {
    std::vector<T> out;
    for (const T& value : queue) out.push_back(value);
    return out;
}

TEST(RingQueue, KeepsTheOrderOfADequeThroughWrapsAndGrowth) {
    // Each step: how many to push, then how many to pop.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> steps;
    };
    // Within a step all pushes come before the pops. The sliding case passes 19 elements through
    // while never holding more than 9, and the growing case goes from 2 left after the pops to 22.
    const Case cases[] = {
        {"empty", {}},
        {"fill then drain", {{5, 0}, {0, 5}}},
        {"slides along, wrapping", {{6, 0}, {3, 4}, {3, 3}, {3, 3}, {3, 3}, {1, 0}}},
        {"grows while wrapped", {{7, 0}, {0, 5}, {20, 0}, {0, 10}, {30, 1}}},
        {"drained and used again", {{9, 9}, {4, 0}, {0, 4}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RingQueue<std::string> queue;
        std::deque<std::string> model;
        int next = 0;
        for (const auto& [pushes, pops] : c.steps) {
            // next carries on across the steps, so each value is unique and a lost, repeated or
            // swapped element shows up.
            for (int i = 0; i < pushes; ++i, ++next) {
                queue.push_back("value " + std::to_string(next) + " long enough for the heap");
                model.push_back("value " + std::to_string(next) + " long enough for the heap");
            }
            for (int i = 0; i < pops; ++i) {
                queue.pop_front();
                model.pop_front();
            }
            // Fatal on a mismatch, because the indexing below relies on both having the same size.
            ASSERT_EQ(queue.size(), model.size());
            EXPECT_EQ(Read(queue), std::vector<std::string>(model.begin(), model.end()));
            for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(queue[i], model[i]);
            // front() and back() of an empty deque are undefined, so they are compared only when
            // something is left.
            if (!model.empty()) {
                EXPECT_EQ(queue.front(), model.front());
                EXPECT_EQ(queue.back(), model.back());
            }
        }
        queue.clear();
        EXPECT_TRUE(queue.empty());
        EXPECT_TRUE(Read(queue).empty());
    }
}

TEST(RingQueue, ABoundedQueueStopsGrowingAndReusesItsSlots) {
    RingQueue<std::string> queue;
    queue.reserve(4);
    EXPECT_EQ(queue.capacity(), 4u);
    std::string last;
    for (int i = 0; i < 1000; ++i) {
        // Popping before the push keeps the size at 4 or less, so the reserved slots suffice for
        // all 1000 pushes.
        if (queue.size() == 4) queue.pop_front();
        last = std::string(40, static_cast<char>('a' + i % 26));
        queue.push_back(last);
    }
    EXPECT_EQ(queue.capacity(), 4u);
    EXPECT_EQ(queue.back(), last);
    // Three pops leave only last. The two pushes then give last, z, y, three elements in four
    // slots, with last now at the front.
    queue.pop_front();
    queue.pop_front();
    queue.pop_front();
    queue.push_back(std::string(30, 'z'));
    queue.push_back(std::string(30, 'y'));
    EXPECT_EQ(queue[0], last);
    EXPECT_EQ(queue.back(), std::string(30, 'y'));
    EXPECT_EQ(queue.capacity(), 4u);
}

}  // namespace
}  // namespace engine
