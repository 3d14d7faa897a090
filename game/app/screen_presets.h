#pragma once
// The four screen sizes the settings offer, made from the native size: three reduced ones
// and the native one. The divisors are single precision and so is the division, truncated
// toward zero: 1920 x 1080 gives 854/1136/1366/1920 by 480/639/768/1080 (in double
// precision 1920 would give 853 and 1365).

#include <array>

namespace tharnvale {

inline constexpr int kScreenPresetCount = 4;

struct ScreenPresets {
    std::array<int, kScreenPresetCount> widths{};
    std::array<int, kScreenPresetCount> heights{};
};

ScreenPresets ComputeScreenPresets(int nativeWidth, int nativeHeight);

// A stored preset index brought into 0..3.
int ClampScreenPreset(int resolution);

}  // namespace tharnvale
