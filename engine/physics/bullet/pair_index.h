#pragma once
// Where a pair of ids sits in a list of distinct pairs, by hashing: the trigger pass asks it
// for each pair a step finds whether the step before had it, which costs far less than
// sorting the step's pairs to compare the two lists.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class PairIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Indexes `pairs` (each with lowId and highId, no two alike), which must then stay as
    // they are while Find is asked about them.
    template <class List>
    void Build(const List& pairs) {
        size_t size = 16;
        while (size < 2 * pairs.size()) size *= 2;
        slots_.assign(size, 0);
        mask_ = size - 1;
        for (size_t i = 0; i < pairs.size(); ++i) {
            size_t s = Slot(pairs[i].lowId, pairs[i].highId);
            while (slots_[s] != 0) s = (s + 1) & mask_;
            slots_[s] = static_cast<uint32_t>(i + 1);
        }
    }

    // The place of the pair low, high in the list given to Build, or kNone.
    template <class List>
    uint32_t Find(const List& pairs, int64_t low, int64_t high) const {
        if (slots_.empty()) return kNone;
        for (size_t s = Slot(low, high);; s = (s + 1) & mask_) {
            const uint32_t entry = slots_[s];
            if (entry == 0) return kNone;
            const auto& p = pairs[entry - 1];
            if (p.lowId == low && p.highId == high) return entry - 1;
        }
    }

private:
    size_t Slot(int64_t low, int64_t high) const {
        uint64_t h = static_cast<uint64_t>(low) * 0x9E3779B97F4A7C15ull;
        h ^= std::rotl(static_cast<uint64_t>(high) * 0xC2B2AE3D27D4EB4Full, 31);
        return static_cast<size_t>(h ^ (h >> 29)) & mask_;
    }

    std::vector<uint32_t> slots_;  // place + 1, 0 when free
    size_t mask_ = 0;
};

}  // namespace engine::physics_detail
