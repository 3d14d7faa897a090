/*
 * Evaluates a curve as cubic Hermite pieces between neighbouring keys, and converts the keys to
 * and from JSON rows. Evaluate finds its piece by binary search and so needs keys sorted by time;
 * from_json enforces that, while the constructor takes its keys as given.
 */
#include "game/data/values/animation_curve.h"

#include <algorithm>
#include <utility>

namespace tharnvale {

// A slope of 1 at both ends makes the piece a straight line. The curve is not level, so the
// default flat_ of false already holds.
AnimationCurve::AnimationCurve() : keys_{{0, 0, 1, 1}, {1, 1, 1, 1}} {}

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    NoteFlat();
}

// Must follow any change of keys_, because Evaluate trusts flat_ before it looks at them. Equal
// values alone are not enough: a sloped tangent would still bend the curve between the keys.
void AnimationCurve::NoteFlat() {
    flat_ = !keys_.empty() && std::all_of(keys_.begin(), keys_.end(), [&](const CurveKey& k) {
        return k.value == keys_.front().value && k.inTangent == 0 && k.outTangent == 0;
    });
    flatValue_ = flat_ ? keys_.front().value : 0;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    // Equal times would divide by zero in the slope, so the curve becomes level at the end value.
    if (timeStart == timeEnd) return Constant(valueEnd);
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({{0, value, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
    if (flat_) return flatValue_;
    if (keys_.empty()) return 0;
    // The negated tests also catch a NaN time, which takes the first value. Past both tests, time
    // lies strictly inside the keys, so the search below finds a key on either side.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (!(time < keys_.back().time)) return keys_.back().value;
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const float span = b.time - a.time;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor span. Level
    // keys (0, 0) and (2, 4) at time 1 give s = 0.5, h01 = 0.5 and the value 2.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void from_json(const Json& j, AnimationCurve& curve) {
    if (!j.is_array()) FailAt(j, "expected a curve as an array of [time, value, in, out] keys");
    std::vector<CurveKey> keys;
    for (const Json& k : j) {
        if (!k.is_array() || k.size() != 4) FailAt(k, "expected a key [time, value, in, out]");
        CurveKey key;
        ReadValue(k[0], key.time);
        ReadValue(k[1], key.value);
        ReadValue(k[2], key.inTangent);
        ReadValue(k[3], key.outTangent);
        // Strictly rising times keep the span that Evaluate divides by above zero.
        if (!keys.empty() && !(key.time > keys.back().time)) FailAt(k, "key times must increase");
        keys.push_back(key);
    }
    curve = AnimationCurve(std::move(keys));
}

void to_json(Json& j, const AnimationCurve& curve) {
    j = Json::array();
    for (const CurveKey& k : curve.keys())
        j.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
}

}  // namespace tharnvale
