#include "game/data/storages/character_balance_storage.h"

namespace tharnvale {

std::vector<std::uint32_t> DefaultExpTable() {
    constexpr std::uint64_t kLevels = 80;
    std::vector<std::uint32_t> table;
    table.reserve(kLevels);
    for (std::uint64_t n = 1; n <= kLevels; ++n) {
        const std::uint64_t k = n < 20 ? 3325 : n < 40 ? 4250 : n < 60 ? 5250 : 6000;
        // Rounded to nearest in integers; 2n²K is even and 27 odd, so no value lies halfway.
        table.push_back(static_cast<std::uint32_t>((2 * n * n * k + 27) / 54));
    }
    return table;
}

}  // namespace tharnvale
