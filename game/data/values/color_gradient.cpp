/*
 * Blends the two colour keys around a time and converts the keys to and from JSON objects. The
 * binary search in Evaluate needs keys ordered by time; from_json refuses a backward step, while
 * the constructor stores its keys unchecked.
 */
#include "game/data/values/color_gradient.h"

#include <algorithm>
#include <utility>

namespace tharnvale {

ColorGradient::ColorGradient() : keys_{{0, engine::Color::white()}, {1, engine::Color::white()}} {}

ColorGradient::ColorGradient(std::vector<GradientKey> keys) : keys_(std::move(keys)) {}

engine::Color ColorGradient::Evaluate(float time) const {
    if (keys_.empty()) return engine::Color::white();
    if (!(time > keys_.front().time)) return keys_.front().color;
    if (!(time < keys_.back().time)) return keys_.back().color;
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const GradientKey& k) { return t < k.time; });
    const GradientKey& a = *(next - 1);
    const GradientKey& b = *next;
    // The search leaves a.time <= time < b.time, so the divisor is positive and the fraction needs
    // no clamp: keys at 0.2 and 0.6 give 0.25 at time 0.3.
    return engine::Color::LerpUnclamped(a.color, b.color, (time - a.time) / (b.time - a.time));
}

void from_json(const Json& j, ColorGradient& gradient) {
    if (!j.is_array()) FailAt(j, "expected a gradient as an array of {time, color} keys");
    std::vector<GradientKey> keys;
    for (const Json& k : j) {
        GradientKey key;
        FieldReader reader(k);
        reader("time", key.time);
        reader("color", key.color);
        reader.Finish();
        // Equal times are accepted and make a hard change: with keys at 0, 0.5, 0.5 and 1, the
        // second key at 0.5 sets the colour from there on.
        if (!keys.empty() && key.time < keys.back().time) FailAt(k, "key times must increase");
        keys.push_back(key);
    }
    if (keys.empty()) FailAt(j, "a gradient needs at least one key");
    gradient = ColorGradient(std::move(keys));
}

void to_json(Json& j, const ColorGradient& gradient) {
    j = Json::array();
    for (const GradientKey& k : gradient.keys()) {
        Json key;
        FieldWriter writer(key);
        writer("time", k.time);
        writer("color", k.color);
        j.push_back(std::move(key));
    }
}

}  // namespace tharnvale
