#pragma once
// Colour keys blended linearly over 0..1: the enchant glow of wear and weapons.

#include <vector>

#include "engine/core/math.h"
#include "game/data/json/json_fields.h"

namespace tharnvale {

struct GradientKey {
    float time = 0;
    engine::Color color;
    bool operator==(const GradientKey&) const = default;
};

class ColorGradient {
public:
    // A new gradient is plain white.
    ColorGradient();
    explicit ColorGradient(std::vector<GradientKey> keys);

    // Before the first key and after the last the end colours hold.
    engine::Color Evaluate(float time) const;
    const std::vector<GradientKey>& keys() const { return keys_; }

    bool operator==(const ColorGradient&) const = default;

private:
    std::vector<GradientKey> keys_;
};

// [{"time": t, "color": [r, g, b, a]}, ...] with increasing times.
void from_json(const Json& j, ColorGradient& gradient);
void to_json(Json& j, const ColorGradient& gradient);

}  // namespace tharnvale
