/*
 * Builds, evaluates and converts keyframe curves. The rest of the code relies on keys being in
 * time order: the constructor sorts them, AddKey inserts in place, and Evaluate finds its segment
 * by binary search. Parsing checks each key with ReadKey, sorts them, derives the missing tangents
 * from neighbours and then builds the curve. from_json wraps that parser and turns its error text
 * into an exception, while to_json writes tangents out in full.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Keys at the same time give 0 instead of a division by zero.
float Slope(const Keyframe& a, const Keyframe& b) {
    const float dt = b.time - a.time;
    return dt > 0.0f ? (b.value - a.value) / dt : 0.0f;
}

void SortKeys(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Fails for a non-number and for a number that isn't finite once it is a float.
bool ReadNumber(const nlohmann::json& j, float* out) {
    if (!j.is_number()) return false;
    *out = j.get<float>();
    return std::isfinite(*out);
}

// One key; `hasTangents` tells whether the data gave them.
bool ReadKey(const nlohmann::json& k, Keyframe* key, bool* hasTangents, std::string* what) {
    if (k.is_array()) {
        if (k.size() != 2 && k.size() != 4) {
            *what = "expected [time, value] or [time, value, inTangent, outTangent]";
            return false;
        }
        // A two-number key leaves the tangents at 0 here; hasTangents is then false and
        // ParseAnimationCurve replaces them.
        float f[4] = {};
        for (size_t i = 0; i < k.size(); ++i) {
            if (!ReadNumber(k[i], &f[i])) {
                *what = "expected finite numbers";
                return false;
            }
        }
        *key = {f[0], f[1], f[2], f[3]};
        *hasTangents = k.size() == 4;
        return true;
    }
    if (!k.is_object()) {
        *what = "expected a key as a list or an object";
        return false;
    }
    // Unknown names are refused so that a misspelt tangent is reported instead of silently being
    // derived.
    for (auto& [name, value] : k.items()) {
        if (name != "time" && name != "value" && name != "inTangent" && name != "outTangent") {
            *what = "unknown field '" + name + "'";
            return false;
        }
    }
    // A missing optional field succeeds and leaves `out` untouched; a missing required one fails
    // and sets the message.
    auto field = [&](const char* name, float* out, bool required) {
        auto it = k.find(name);
        if (it == k.end()) {
            if (required) *what = std::string("missing '") + name + "'";
            return !required;
        }
        if (!ReadNumber(*it, out)) {
            *what = std::string("'") + name + "' must be a finite number";
            return false;
        }
        return true;
    };
    const bool in = k.contains("inTangent"), out = k.contains("outTangent");
    if (in != out) {
        *what = "give both tangents or neither";
        return false;
    }
    *hasTangents = in;
    // The chain stops at the first failure, so `what` describes that one.
    return field("time", &key->time, true) && field("value", &key->value, true) &&
           field("inTangent", &key->inTangent, false) &&
           field("outTangent", &key->outTangent, false);
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    SortKeys(keys_);
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}});
}

// Giving both ends the slope of the line makes the cubic straight: from (0, 1) to (2, 5) both
// tangents are 2. Equal times give slope 0.
AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    const Keyframe a{timeStart, valueStart}, b{timeEnd, valueEnd};
    const float s = Slope(a, b);
    return AnimationCurve({{timeStart, valueStart, s, s}, {timeEnd, valueEnd, s, s}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

// upper_bound puts the key after those with the same time, the order the stable sort would also
// give.
void AnimationCurve::AddKey(const Keyframe& key) {
    auto pos = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(pos, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // Written as a negation so that a NaN time also returns the first value. Past this check and
    // the next, the search below can return neither begin nor end, so both `next` and `next - 1`
    // can be dereferenced.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly after `time`; the segment is the one before it.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float dt = k1.time - k0.time;
    if (!(dt > 0.0f)) return k1.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Hermite weights for the two values and two slopes. Slopes are per unit of time while s runs
    // from 0 to 1, hence the factor dt. With flat keys (0, 0) and (2, 4) at time 0.5, s is 0.25,
    // h01 is 0.15625 and the result is 0.625.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// `error` may be null. The first bad key ends the parse, and its index in the message is its place
// in the data, before sorting.
std::optional<AnimationCurve> ParseAnimationCurve(const nlohmann::json& j, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<AnimationCurve> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        for (auto& [name, value] : j.items())
            if (name != "keys") return fail("unknown field '" + name + "'");
        auto it = j.find("keys");
        if (it == j.end()) return fail("missing 'keys'");
        list = &*it;
    }
    if (!list->is_array()) return fail("expected a list of keys");

    struct Read {
        Keyframe key;
        bool hasTangents;
    };
    std::vector<Read> read;
    read.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        Read r{};
        std::string what;
        if (!ReadKey((*list)[i], &r.key, &r.hasTangents, &what))
            return fail("keys[" + std::to_string(i) + "]: " + what);
        read.push_back(r);
    }
    // Sorted before tangents are derived, because neighbours are meant in time and not in the
    // order of the data.
    std::stable_sort(read.begin(), read.end(),
                     [](const Read& a, const Read& b) { return a.key.time < b.key.time; });
    std::vector<Keyframe> keys;
    keys.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        Keyframe k = read[i].key;
        // An inner key takes the slope from the key before as its in-tangent and the slope to the
        // key after as its out-tangent; an end key uses its one slope for both, and a lone key
        // gets 0. For (0, 0), (1, 2), (3, 2) the middle key arrives with 2 and leaves with 0.
        if (!read[i].hasTangents) {
            const bool first = i == 0, last = i + 1 == read.size();
            const float before = first ? 0.0f : Slope(read[i - 1].key, k);
            const float after = last ? 0.0f : Slope(k, read[i + 1].key);
            k.inTangent = first ? after : before;
            k.outTangent = last ? before : after;
        }
        keys.push_back(k);
    }
    return AnimationCurve(std::move(keys));
}

// `curve` is assigned after the parse succeeds, so a failed read leaves it unchanged.
void from_json(const nlohmann::json& j, AnimationCurve& curve) {
    std::string error;
    auto parsed = ParseAnimationCurve(j, &error);
    if (!parsed) throw nlohmann::json::other_error::create(501, "curve: " + error, &j);
    curve = std::move(*parsed);
}

// The four-number form keeps derived tangents as they are, so a reader doesn't work them out
// again.
void to_json(nlohmann::json& j, const AnimationCurve& curve) {
    j = nlohmann::json::array();
    for (const Keyframe& k : curve.keys())
        j.push_back({k.time, k.value, k.inTangent, k.outTangent});
}

}  // namespace engine
