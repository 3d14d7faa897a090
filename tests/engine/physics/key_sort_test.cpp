// The trigger pass's key sort against a comparison sort: the same order, equal keys in the
// order they came, whichever bytes of the keys differ and however many entries there are.

#include "engine/physics/bullet/key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace engine::physics_detail {
namespace {

TEST(KeySortTest, MatchesAStableComparisonSort) {
    struct Case {
        const char* name;
        size_t count;
        uint64_t keyMask;  // which bits of a drawn key are kept
        int keyBits;
    };
    const Case cases[] = {
        {"few, short keys", 10, 0xffff, 16},
        {"few, many ties", 40, 0x3, 2},
        {"at the switch", 64, 0xffff'ffff, 32},
        {"one pass", 3000, 0x7ff, 11},
        {"two uneven digits", 3000, 0x1fff, 13},
        {"three passes", 3000, 0xffff'ffff, 32},
        {"many, few distinct (ties)", 2000, 0x3, 2},
        {"whole 64-bit keys", 1500, ~uint64_t{0}, 64},
        {"only the top bits differ", 500, 0xff00'0000'0000'0000ULL, 64},
        {"all equal", 300, 0, 1},
    };
    std::mt19937_64 draw(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KeyedPlace> entries;
        for (size_t i = 0; i < c.count; ++i)
            entries.push_back({draw() & c.keyMask, static_cast<uint32_t>(i)});
        std::vector<KeyedPlace> expected = entries;
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const KeyedPlace& x, const KeyedPlace& y) { return x.first < y.first; });
        std::vector<KeyedPlace> scratch;
        SortByKey(entries, scratch, c.keyBits);
        EXPECT_EQ(entries, expected);
    }
}

TEST(KeySortTest, SortedAndReversedRunsAndReuseOfTheScratch) {
    std::vector<KeyedPlace> scratch;
    for (const bool reversed : {false, true}) {
        std::vector<KeyedPlace> entries;
        for (uint32_t i = 0; i < 1000; ++i)
            entries.push_back({(uint64_t{reversed ? 999 - i : i} << 32) | (i % 7), i});
        SortByKey(entries, scratch, 42);
        ASSERT_EQ(entries.size(), 1000u);
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    }
}

}  // namespace
}  // namespace engine::physics_detail
