#pragma once
// Easing curves: how a tween's progress t in 0..1 maps to the share of the way travelled.
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1; the Back curves overshoot in
// between.

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
};

// t outside 0..1 is clamped.
float Evaluate(Ease ease, float t);

std::string_view EaseName(Ease ease);
// The ease with that name ("OutQuad"), for data files; empty for an unknown name.
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace engine
