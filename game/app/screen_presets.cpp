/*
 * Derives the offered screen sizes by dividing each native dimension by fixed factors, and keeps a
 * stored choice within the list.
 */
#include "game/app/screen_presets.h"

#include <algorithm>

namespace tharnvale {
namespace {

constexpr std::array<float, kScreenPresetCount - 1> kDivisors = {2.2482436f, 1.6901408f,
                                                                 1.4055637f};

std::array<int, kScreenPresetCount> Sizes(int native) {
    std::array<int, kScreenPresetCount> sizes{};
    for (size_t i = 0; i < kDivisors.size(); ++i)
        sizes[i] = static_cast<int>(static_cast<float>(native) / kDivisors[i]);
    // The last entry skips the division, so the native size stays exact.
    sizes[kScreenPresetCount - 1] = native;
    return sizes;
}

}  // namespace

ScreenPresets ComputeScreenPresets(int nativeWidth, int nativeHeight) {
    return ScreenPresets{Sizes(nativeWidth), Sizes(nativeHeight)};
}

int ClampScreenPreset(int resolution) {
    // For example, -1 becomes 0 and 7 becomes 3.
    return std::clamp(resolution, 0, kScreenPresetCount - 1);
}

}  // namespace tharnvale
