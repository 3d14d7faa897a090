#pragma once
// Sorting a step's worth of (key, place) entries by key. The trigger pass sorts every pair
// it finds each step (a crowd inside each other's volumes makes thousands); a radix sort
// over just the bits the keys can differ in does that in two or three linear passes, where
// a comparison sort spends most of its time on mispredicted branches.

#include <cstdint>
#include <utility>
#include <vector>

namespace engine::physics_detail {

using KeyedPlace = std::pair<uint64_t, uint32_t>;

// Ascending by key; entries with equal keys keep their order. Every key must be below
// 2^keyBits (1..64). `scratch` is working room, kept by the caller so that a warm pass
// allocates nothing.
void SortByKey(std::vector<KeyedPlace>& entries, std::vector<KeyedPlace>& scratch, int keyBits);

}  // namespace engine::physics_detail
