/*
 * Computes damage in four bands of defence relative to attack, and the stagger factor as a squared
 * ratio; both replace non-finite results with 0.
 */
#include "game/data/calculator/damage_formula.h"

#include <cmath>

#include "engine/core/math.h"

namespace tharnvale {
namespace {

// e as the single-precision constant the formula was tuned with.
constexpr float kE = 2.7182817f;
constexpr float kStaggerScale = 7.874f;

}  // namespace

int CalculateDamage(int defenceRate, int damageValue) {
    const int d = defenceRate;
    const int v = damageValue;
    const float fd = static_cast<float>(d);
    const float fv = static_cast<float>(v);

    // The quotient is an integer one, taken before the float multiply: defence 30 against attack
    // 100 gives k = 0 and f = 1. Widening to long long first keeps the lowest int divided by -1
    // from overflowing.
    const float k =
        (d != 0 && v != 0) ? 0.2f * static_cast<float>(static_cast<long long>(d) / v) : 0.2f;
    const float f = static_cast<float>(std::pow(static_cast<double>(kE), static_cast<double>(-k)));

    float result;
    if (0.15f * fv >= fd) {
        result = 0.9f * fv;
    } else if (fd < 0.5f * fv) {
        // Defence 30 against attack 100 gives 100 - 21 + 15 * -20 / 70, about 74.7, so 74 after
        // truncation.
        result = fv - 0.7f * fd * f + (fd - 0.15f * fv) * (fd - 0.5f * fv) / (0.7f * fv);
    } else if (d < v) {
        result = fv - 0.7f * fd * f;
    } else {
        const double dv = static_cast<double>(v);
        const double dd = static_cast<double>(d);
        const float cubeOverSquare = static_cast<float>(std::pow(dv, 3.0) / std::pow(dd, 2.0));
        const float squareOverD = static_cast<float>(std::pow(dv, 2.0) / dd);
        result = 0.4f * cubeOverSquare - 0.09f * squareOverD + 0.1f * fv;
    }
    if (!std::isfinite(result)) return 0;
    return engine::Mathf::TruncateToInt(result);
}

float Disbalansirovanie(float disBalance, float fullVal) {
    // Written as a negated comparison so that a NaN maximum is turned away too.
    if (!(fullVal > 0.0f)) return 0.0f;
    const float x = disBalance * kStaggerScale / fullVal;
    const float factor = x * x;
    return std::isfinite(factor) ? factor : 0.0f;
}

}  // namespace tharnvale
