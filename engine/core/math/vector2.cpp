/*
 * Measures, limits, projects and compares planar vectors, testing lengths before dividing so that
 * a zero vector gives zero or the target instead of NaN.
 */
#include "engine/core/math/vector2.h"

#include <limits>

namespace engine {

Vector2 Vector2::normalized() const {
    const float mag = magnitude();
    // Both comparisons are false for NaN, and a length that overflowed to infinity fails the
    // second, so those inputs fall through to zero().
    if (mag >= Mathf::NormalizeEpsilon && mag <= std::numeric_limits<float>::max()) {
        return *this / mag;
    }
    return zero();
}

float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).magnitude();
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
    const Vector2 delta = target - current;
    const float sqrDistance = delta.sqrMagnitude();
    // The zero test prevents 0/0 below; a negative maxDelta skips the snap and moves away from
    // target.
    if (sqrDistance == 0.0f || (maxDelta >= 0.0f && sqrDistance <= maxDelta * maxDelta)) {
        return target;
    }
    return current + delta / Mathf::Sqrt(sqrDistance) * maxDelta;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqrLength = v.sqrMagnitude();
    if (sqrLength <= maxLength * maxLength) return v;
    return v * (maxLength / Mathf::Sqrt(sqrLength));
}

// onNormal may have any usable length: projecting (3,4) on (2,0) gives 6 / 4 = 1.5, hence (3,0).
Vector2 Vector2::Project(const Vector2& v, const Vector2& onNormal) {
    const float sqrLength = onNormal.sqrMagnitude();
    if (sqrLength < Mathf::NormalizeEpsilon * Mathf::NormalizeEpsilon) return zero();
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

// atan2 of (|cross|, dot) keeps precision for small angles where acos of the cosine does not.
float Vector2::Angle(const Vector2& from, const Vector2& to) {
    return Mathf::Atan2(Mathf::Abs(Cross(from, to)), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Mathf::Sign(Cross(from, to));
}

bool Vector2::Approximately(const Vector2& a, const Vector2& b, float tolerance) {
    return (a - b).sqrMagnitude() <= tolerance * tolerance;
}

}  // namespace engine
