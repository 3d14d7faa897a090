#pragma once
// A curve of Hermite keys, as drawn in the content editor: rolls, dodges, parries and turns
// read their speed or angle over normalised time from one.

#include <vector>

#include "game/data/json/json_fields.h"

namespace tharnvale {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const CurveKey&) const = default;
};

class AnimationCurve {
public:
    // A new curve runs straight from (0, 0) to (1, 1).
    AnimationCurve();
    explicit AnimationCurve(std::vector<CurveKey> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float value);

    // Outside the keys the curve holds its first or last value; no keys read as 0.
    float Evaluate(float time) const;
    const std::vector<CurveKey>& keys() const { return keys_; }

    bool operator==(const AnimationCurve&) const = default;

private:
    void NoteFlat();

    std::vector<CurveKey> keys_;
    // Every key holds one value with level tangents (a projectile's usual drift of none): the
    // curve is that value everywhere, read without touching the keys.
    bool flat_ = false;
    float flatValue_ = 0;
};

// [[time, value, inTangent, outTangent], ...] with strictly increasing times.
void from_json(const Json& j, AnimationCurve& curve);
void to_json(Json& j, const AnimationCurve& curve);

}  // namespace tharnvale
