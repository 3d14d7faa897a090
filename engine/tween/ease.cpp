/*
 * Maps progress to eased progress and converts curves to and from their names. Evaluate settles
 * both ends itself and passes only values strictly between 0 and 1 to Shape. The name functions
 * share one table indexed by the enum's value.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>

#include "engine/core/math/mathf.h"

namespace engine {
namespace {

// The usual overshoot of the Back curves: about 10 % past the end.
constexpr float kBack = 1.70158f;
// Each half of InOutBack is drawn at half height, which would cut the overshoot to about 5 %; the
// larger constant, about 2.595, brings it back to about 10 %.
constexpr float kBackInOut = kBack * 1.525f;

// Same order as the enum, since the index is cast to and from Ease; a new curve goes at the same
// position in both.
constexpr std::array<std::string_view, 19> kNames = {
    "Linear",  "InQuad",    "OutQuad",    "InOutQuad", "InCubic",   "OutCubic",  "InOutCubic",
    "InQuart", "OutQuart",  "InOutQuart", "InSine",    "OutSine",   "InOutSine", "InExpo",
    "OutExpo", "InOutExpo", "InBack",     "OutBack",   "InOutBack",
};

float Shape(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            // The factor 4 makes the halves meet: at t = 0.5 both give 0.5.
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * Mathf::PI * 0.5f);
        case Ease::OutSine:
            return std::sin(t * Mathf::PI * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1.0f - std::cos(t * Mathf::PI));
        case Ease::InExpo:
            // At t = 0 this would give 2^-10, about 0.001, rather than 0.
            return std::exp2(10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f)
                            : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
        case Ease::InBack:
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
            }
            // Here u runs from -1 up to 0. At t = 0.75 it is -0.5, and the result is about 1.1,
            // past the end.
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
        }
    }
    // Reached only by a value outside the enum, which then acts as Linear, the name EaseName also
    // gives it.
    return t;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are pinned: the exponential curves only come near them, and tweens rely on
    // landing on their start and end values exactly.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Shape(ease, t);
}

std::string_view EaseName(Ease ease) {
    // A negative value turns into a huge index, so the one bounds check covers it too.
    const auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

std::optional<Ease> ParseEase(std::string_view name) {
    // The match is exact, case included: "outquad" is not found.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace engine
