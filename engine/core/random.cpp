#include "engine/core/random.h"

#include <algorithm>

namespace engine {
namespace {

// One fixed stream: the seed alone picks the sequence.
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

}  // namespace

void Random::Seed(std::uint64_t seed) {
    // Stepping once before and after mixing in the seed keeps nearby seeds from starting
    // on nearby states.
    state_ = 0;
    NextUInt32();
    state_ += seed;
    NextUInt32();
}

std::uint32_t Random::NextUInt32() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Multiply-and-shift maps 32 random bits onto the span; draws from the short first slice
    // that would favour some results are thrown away, so every result is equally likely.
    const std::uint32_t rejectBelow = (0u - span) % span;
    std::uint64_t product = 0;
    do {
        product = static_cast<std::uint64_t>(NextUInt32()) * span;
    } while (static_cast<std::uint32_t>(product) < rejectBelow);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(product >> 32u));
}

float Random::Value() {
    // 24 bits fill a float's mantissa; dividing by the largest draw makes 1 reachable.
    constexpr float kLargest = 16777215.0f;
    return static_cast<float>(NextUInt32() >> 8u) / kLargest;
}

float Random::Range(float min, float maxInclusive) {
    const float t = Value();
    // Weighting both ends avoids the overflow of (max - min) for far-apart bounds, and the
    // clamp keeps rounding from stepping outside them.
    const float value = min * (1.0f - t) + maxInclusive * t;
    return std::clamp(value, std::min(min, maxInclusive), std::max(min, maxInclusive));
}

std::array<float, 3> Random::InsideUnitSphere() {
    // Rejection from the enclosing cube keeps the points uniform without trigonometry, whose
    // last bits vary between maths libraries.
    while (true) {
        const std::array<float, 3> p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] <= 1.0f) return p;
    }
}

std::array<float, 2> Random::InsideUnitCircle() {
    while (true) {
        const std::array<float, 2> p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p[0] * p[0] + p[1] * p[1] <= 1.0f) return p;
    }
}

}  // namespace engine
