#include "engine/physics/bullet/key_sort.h"

#include <algorithm>
#include <array>

namespace engine::physics_detail {

namespace {

// The widest digit: its counts (8 KiB) stay in the core's first cache.
constexpr int kMaxDigitBits = 11;
// Below this an insertion sort is as quick, needs no counting and, unlike the library's
// stable sort, no buffer from the heap.
constexpr size_t kRadixFrom = 64;

}  // namespace

void SortByKey(std::vector<KeyedPlace>& entries, std::vector<KeyedPlace>& scratch, int keyBits) {
    if (entries.size() < kRadixFrom) {
        for (size_t i = 1; i < entries.size(); ++i) {
            const KeyedPlace e = entries[i];
            size_t j = i;
            for (; j > 0 && e.first < entries[j - 1].first; --j) entries[j] = entries[j - 1];
            entries[j] = e;
        }
        return;
    }
    keyBits = std::clamp(keyBits, 1, 64);
    // As few passes as the key's width needs, the bits shared out evenly among them.
    const int passes = (keyBits + kMaxDigitBits - 1) / kMaxDigitBits;
    const int digitBits = (keyBits + passes - 1) / passes;
    const uint64_t digitMask = (uint64_t{1} << digitBits) - 1;
    std::array<uint32_t, size_t{1} << kMaxDigitBits> count;
    scratch.resize(entries.size());
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        std::fill_n(count.begin(), digitMask + 1, 0u);
        for (const KeyedPlace& e : entries) ++count[(e.first >> shift) & digitMask];
        // A digit every key shares orders nothing.
        if (count[(entries.front().first >> shift) & digitMask] == entries.size()) continue;
        uint32_t start = 0;
        for (uint64_t d = 0; d <= digitMask; ++d) {
            const uint32_t n = count[d];
            count[d] = start;
            start += n;
        }
        for (const KeyedPlace& e : entries) scratch[count[(e.first >> shift) & digitMask]++] = e;
        entries.swap(scratch);
    }
}

}  // namespace engine::physics_detail
