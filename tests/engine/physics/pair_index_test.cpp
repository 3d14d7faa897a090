// The trigger pass's pair index against a plain search of the list: every pair is found at
// its place, pairs not in the list (one id swapped, both swapped, near misses) are not, and
// that holds for an empty list and for lists large enough to make the hash collide.

#include "engine/physics/bullet/pair_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace engine::physics_detail {
namespace {

struct IdPair {
    int64_t lowId;
    int64_t highId;
};

TEST(PairIndexTest, FindsEveryPairAtItsPlaceAndNoOther) {
    struct Case {
        const char* name;
        size_t count;
        int64_t lowSpread;  // ids drawn from [base, base + spread)
        int64_t highSpread;
        int64_t base;
    };
    const Case cases[] = {
        {"empty", 0, 10, 10, 1},
        {"one", 1, 10, 10, 1},
        {"few, close ids", 12, 20, 20, 1000},
        {"many sharing a low side", 700, 3, 2000, 5},
        {"many, spread ids", 3000, 1 << 20, 1 << 20, 1 << 28},
        {"ids near the top of the range", 500, 1000, 1000, INT64_MAX - 1000},
        {"negative ids", 400, 500, 500, -250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 rng(c.count * 31 + 7);
        std::uniform_int_distribution<int64_t> low(0, c.lowSpread - 1);
        std::uniform_int_distribution<int64_t> high(0, c.highSpread - 1);
        std::vector<IdPair> pairs;
        while (pairs.size() < c.count) {
            const IdPair p{c.base + low(rng), c.base + high(rng)};
            const bool known = std::any_of(pairs.begin(), pairs.end(), [&](const IdPair& q) {
                return q.lowId == p.lowId && q.highId == p.highId;
            });
            if (!known) pairs.push_back(p);
        }
        PairIndex index;
        index.Build(pairs);
        const auto place = [&](int64_t low, int64_t high) {
            for (size_t i = 0; i < pairs.size(); ++i)
                if (pairs[i].lowId == low && pairs[i].highId == high)
                    return static_cast<uint32_t>(i);
            return PairIndex::kNone;
        };
        for (size_t i = 0; i < pairs.size(); ++i)
            ASSERT_EQ(index.Find(pairs, pairs[i].lowId, pairs[i].highId), i);
        for (int k = 0; k < 2000; ++k) {
            const int64_t l = c.base + low(rng);
            const int64_t h = c.base + high(rng);
            ASSERT_EQ(index.Find(pairs, l, h), place(l, h)) << l << " " << h;
            ASSERT_EQ(index.Find(pairs, h, l), place(h, l)) << h << " " << l;
        }
    }
}

TEST(PairIndexTest, AnIndexNeverBuiltFindsNothing) {
    const std::vector<IdPair> none;
    EXPECT_EQ(PairIndex().Find(none, 1, 2), PairIndex::kNone);
}

}  // namespace
}  // namespace engine::physics_detail
