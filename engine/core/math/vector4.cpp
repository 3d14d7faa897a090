/*
 * Measures, steps, projects and compares 4D vectors with w counted like any other component, so
 * two points that share w = 1 are as far apart as their xyz parts.
 */
#include "engine/core/math/vector4.h"

#include <limits>

namespace engine {

Vector4 Vector4::normalized() const {
    const float mag = magnitude();
    // A finite vector whose squares overflow has infinite magnitude and also returns zero.
    if (mag >= Mathf::NormalizeEpsilon && mag <= std::numeric_limits<float>::max()) {
        return *this / mag;
    }
    return zero();
}

float Vector4::Distance(const Vector4& a, const Vector4& b) {
    return (a - b).magnitude();
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDelta) {
    const Vector4 delta = target - current;
    const float sqrDistance = delta.sqrMagnitude();
    // Returning target itself makes arrival exact, with no rounding left over, and avoids dividing
    // by a zero distance.
    if (sqrDistance == 0.0f || (maxDelta >= 0.0f && sqrDistance <= maxDelta * maxDelta)) {
        return target;
    }
    return current + delta / Mathf::Sqrt(sqrDistance) * maxDelta;
}

Vector4 Vector4::Project(const Vector4& v, const Vector4& onNormal) {
    const float sqrLength = onNormal.sqrMagnitude();
    if (sqrLength < Mathf::NormalizeEpsilon * Mathf::NormalizeEpsilon) return zero();
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

bool Vector4::Approximately(const Vector4& a, const Vector4& b, float tolerance) {
    return (a - b).sqrMagnitude() <= tolerance * tolerance;
}

}  // namespace engine
