/*
 * Tests a fixed-capacity list at its limits: overfilling it by emplace, count or range throws and
 * leaves the contents as they were, and values it drops are destroyed at once.
 */
#include "game/base/inline_list.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <stdexcept>

namespace tharnvale {
namespace {

TEST(InlineList, HoldsUpToCapacityAndRefusesMoreWithoutLosingWhatItHas) {
    InlineList<int, 2> list;
    list.emplace_back(7);
    list.emplace_back(9);
    EXPECT_THROW(list.emplace_back(11), std::length_error);
    EXPECT_THROW(list.assign(3, 1), std::length_error);
    const int three[] = {1, 2, 3};
    EXPECT_THROW(list.assign(std::begin(three), std::end(three)), std::length_error);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[1], 9);
    int sum = 0;
    for (int v : list) sum += v;
    EXPECT_EQ(sum, 16);
}

TEST(InlineList, ClearAndAssignLetGoOfDroppedValues) {
    auto held = std::make_shared<int>(1);
    InlineList<std::shared_ptr<int>, 2> list;
    // Two stored copies plus `held` itself make 3; shrinking to one has to destroy the second
    // copy, not just lower the size.
    list.assign(2, held);
    EXPECT_EQ(held.use_count(), 3);
    list.assign(1, held);
    EXPECT_EQ(held.use_count(), 2);  // the second slot no longer keeps it
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace tharnvale
