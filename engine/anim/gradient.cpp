/*
 * Evaluates a colour gradient and converts it to and from JSON. Colour and alpha are separate key
 * lists, each sorted by SetKeys because Segment finds its place by binary search. Sample then
 * takes or blends the neighbouring keys, and Evaluate joins the two results. ParseGradient reports
 * failures as text, which from_json turns into an exception.
 */
#include "engine/anim/gradient.h"

#include <algorithm>
#include <cmath>

#include "engine/core/json_math.h"

namespace engine {
namespace {

// Stable, so keys at the same time keep their given order and can make a hard step. With red then
// blue at 0.5, the gradient reaches red at 0.5 and continues from blue just after it.
template <class Key>
void SortByTime(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Index of the first key at or after t, and the blend factor from the key before it.
template <class Key>
size_t Segment(const std::vector<Key>& keys, float t, float* blend) {
    auto it = std::lower_bound(keys.begin(), keys.end(), t,
                               [](const Key& k, float value) { return k.time < value; });
    *blend = 1.0f;
    // At or before the first key there is nothing to blend from, so that key applies in full.
    if (it == keys.begin()) return 0;
    // Past the end, the last key holds.
    if (it == keys.end()) return keys.size() - 1;
    const Key& before = *(it - 1);
    // With keys at 0.2 and 0.6, t = 0.3 gives index 1 and a blend of 0.1 / 0.4 = 0.25.
    const float span = it->time - before.time;
    *blend = span > 0.0f ? (t - before.time) / span : 1.0f;
    return static_cast<size_t>(it - keys.begin());
}

// The member pointer and the lerp let colour and alpha keys share this one lookup.
template <class Key, class Value, class Lerp>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback,
             Value Key::*field, Lerp lerp) {
    if (keys.empty()) return fallback;
    float blend = 1.0f;
    const size_t i = Segment(keys, t, &blend);
    // Fixed mode takes the key at or after t, so a key's value covers the stretch leading up to
    // it: with red at 0.5 and blue at 1, 0.3 is red and 0.7 is blue. The test for index 0 also
    // guards keys[i - 1] below.
    if (mode == GradientMode::Fixed || i == 0 || blend >= 1.0f) return keys[i].*field;
    return lerp(keys[i - 1].*field, keys[i].*field, blend);
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : mode_(mode) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    SortByTime(colorKeys_);
    SortByTime(alphaKeys_);
}

// An empty list falls back to white or to full alpha, so a gradient without keys is opaque white.
Color Gradient::Evaluate(float time) const {
    Color c = Sample(colorKeys_, time, mode_, Color::white(), &GradientColorKey::color,
                     [](const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); });
    // Replaces whatever alpha the colour keys carried; alpha comes from the alpha list alone.
    c.a = Sample(alphaKeys_, time, mode_, 1.0f, &GradientAlphaKey::alpha,
                 [](float a, float b, float t) { return Mathf::Lerp(a, b, t); });
    return c;
}

// Stops at the first problem and returns nothing, with a message if error is non-null. All fields
// are optional: an empty object gives a Blend gradient without keys. Keys may come in any order,
// since the constructor sorts them.
std::optional<Gradient> ParseGradient(const nlohmann::json& j, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<Gradient> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("expected an object with colorKeys and alphaKeys");
    GradientMode mode = GradientMode::Blend;
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    auto readTime = [](const nlohmann::json& k, float* t) {
        auto it = k.find("time");
        if (it == k.end() || !it->is_number()) return false;
        *t = it->get<float>();
        // A NaN time would break the ordering that the sort and the binary search rely on. Times
        // outside 0..1 are accepted.
        return std::isfinite(*t);
    };
    for (auto& [name, value] : j.items()) {
        if (name == "mode") {
            if (value == "Blend")
                mode = GradientMode::Blend;
            else if (value == "Fixed")
                mode = GradientMode::Fixed;
            else
                return fail("mode: expected \"Blend\" or \"Fixed\"");
        } else if (name == "colorKeys" || name == "alphaKeys") {
            if (!value.is_array()) return fail(name + ": expected a list of keys");
            const bool isColor = name == "colorKeys";
            for (size_t i = 0; i < value.size(); ++i) {
                const nlohmann::json& k = value[i];
                // Names the key in messages, as in "colorKeys[2].time: expected a finite number".
                const std::string where = name + "[" + std::to_string(i) + "]";
                const char* other = isColor ? "color" : "alpha";
                if (!k.is_object()) return fail(where + ": expected an object");
                // Rejects stray fields, so an "alpha" inside a colour key is an error rather than
                // being silently ignored.
                for (auto& [field, v] : k.items())
                    if (field != "time" && field != other)
                        return fail(where + ": unknown field '" + field + "'");
                float t = 0.0f;
                if (!readTime(k, &t)) return fail(where + ".time: expected a finite number");
                auto it = k.find(other);
                if (it == k.end()) return fail(where + ": missing '" + other + "'");
                // The JSON conversions throw on a wrong type; catching that here keeps failures in
                // the error text with the key's position.
                try {
                    if (isColor)
                        colors.push_back({it->get<Color>(), t});
                    else
                        alphas.push_back({it->get<float>(), t});
                } catch (const nlohmann::json::exception&) {
                    return fail(
                        where + "." + other +
                        (isColor ? ": expected [r, g, b] or [r, g, b, a]" : ": expected a number"));
                }
            }
        } else {
            return fail("unknown field '" + name + "'");
        }
    }
    return Gradient(std::move(colors), std::move(alphas), mode);
}

void from_json(const nlohmann::json& j, Gradient& gradient) {
    std::string error;
    auto parsed = ParseGradient(j, &error);
    // Thrown before the assignment, so a bad value leaves gradient unchanged.
    if (!parsed) throw nlohmann::json::other_error::create(501, "gradient: " + error, &j);
    gradient = std::move(*parsed);
}

void to_json(nlohmann::json& j, const Gradient& gradient) {
    j = nlohmann::json::object();
    j["mode"] = gradient.mode() == GradientMode::Fixed ? "Fixed" : "Blend";
    // Created explicitly so that a list without keys is written as [] and not null, which
    // ParseGradient would refuse.
    j["colorKeys"] = nlohmann::json::array();
    // Writes three components only: a colour key's own alpha has no effect in Evaluate, so it is
    // not saved.
    for (const auto& k : gradient.colorKeys())
        j["colorKeys"].push_back({{"time", k.time}, {"color", {k.color.r, k.color.g, k.color.b}}});
    j["alphaKeys"] = nlohmann::json::array();
    for (const auto& k : gradient.alphaKeys())
        j["alphaKeys"].push_back({{"time", k.time}, {"alpha", k.alpha}});
}

}  // namespace engine
