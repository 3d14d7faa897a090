#pragma once
// Colour gradient: colour keys and alpha keys on 0..1, evaluated separately and combined.
//
// JSON: { "mode": "Blend" | "Fixed",
//         "colorKeys": [ { "time": 0, "color": [r, g, b] }, ... ],
//         "alphaKeys": [ { "time": 0, "alpha": 1 }, ... ] }
// Missing key lists mean opaque white. Blend interpolates linearly between the keys around
// t; Fixed takes the first key at or after t. Outside the keys the end keys hold.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

struct GradientColorKey {
    Color color = Color::white();  // alpha ignored: alpha keys carry it
    float time = 0.0f;
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    Gradient() = default;
    // Keys are sorted by time.
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);

    Color Evaluate(float time) const;

    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    GradientMode mode() const { return mode_; }
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    void SetMode(GradientMode mode) { mode_ = mode; }

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
    GradientMode mode_ = GradientMode::Blend;
};

std::optional<Gradient> ParseGradient(const nlohmann::json& j, std::string* error);

void from_json(const nlohmann::json& j, Gradient& gradient);
void to_json(nlohmann::json& j, const Gradient& gradient);

}  // namespace engine
