#pragma once
// Keyframed float curve: cubic Hermite segments between keys, clamped outside them.
//
// JSON: a list of keys, or { "keys": [ ... ] }. A key is [time, value],
// [time, value, inTangent, outTangent] or { "time", "value", "inTangent", "outTangent" }.
// A key given without tangents points them at its neighbours, so keys written as plain
// pairs join by straight lines; give tangents for smooth or eased shapes.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept sorted by time; equal times keep their given order.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: starts and stops gently.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);

    // 0 for a curve without keys; the first or last value outside the keys' range.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    void AddKey(const Keyframe& key);
    float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;
};

// Reads a curve, or returns nothing with `error` saying what is wrong (the caller adds
// where the curve was).
std::optional<AnimationCurve> ParseAnimationCurve(const nlohmann::json& j, std::string* error);

void from_json(const nlohmann::json& j, AnimationCurve& curve);
void to_json(nlohmann::json& j, const AnimationCurve& curve);

}  // namespace engine
