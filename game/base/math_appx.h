#pragma once
// Two float helpers of the game's formulas, in single precision.

#include <cmath>

namespace tharnvale {

struct MathAppx {
    static float Abs(float value) { return std::fabs(value); }
    // one + (two - one) * t, with t clamped to 0..1 first.
    static float Flerp(float one, float two, float t) {
        const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return one + (two - one) * clamped;
    }
};

}  // namespace tharnvale
