/*
 * Computes lengths, limited steps, projections, angles and a damped spring for 3D vectors.
 * ProjectOnPlane subtracts what Project returns, SignedAngle puts a sign on Angle, and SmoothDamp
 * limits its offset through ClampMagnitude. Only SmoothDamp carries state between calls, in the
 * caller's currentVelocity.
 */
#include "engine/core/math/vector3.h"

#include <limits>

namespace engine {

Vector3 Vector3::normalized() const {
    const float mag = magnitude();
    if (mag >= Mathf::NormalizeEpsilon && mag <= std::numeric_limits<float>::max()) {
        return *this / mag;
    }
    return zero();
}

float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).magnitude();
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 delta = target - current;
    const float sqrDistance = delta.sqrMagnitude();
    if (sqrDistance == 0.0f || (maxDelta >= 0.0f && sqrDistance <= maxDelta * maxDelta)) {
        return target;
    }
    return current + delta / Mathf::Sqrt(sqrDistance) * maxDelta;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqrLength = v.sqrMagnitude();
    // Past this line sqrLength exceeds a square, so the root is above zero. (3,4,0) limited to 2
    // is scaled by 2 / 5 to (1.2,1.6,0).
    if (sqrLength <= maxLength * maxLength) return v;
    return v * (maxLength / Mathf::Sqrt(sqrLength));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqrLength = onNormal.sqrMagnitude();
    if (sqrLength < Mathf::NormalizeEpsilon * Mathf::NormalizeEpsilon) return zero();
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

// Without a usable planeNormal, Project gives zero and v comes back unchanged.
Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - Project(v, planeNormal);
}

// atan2 of (|cross|, dot) keeps precision for small angles where acos of the cosine does not.
float Vector3::Angle(const Vector3& from, const Vector3& to) {
    return Mathf::Atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

// Only the sign of the dot product matters, so axis need not be unit length.
float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // The floor keeps omega finite, at most 20000.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715 = 0.368.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Chasing a nearer point caps the speed; an infinite maxSpeed leaves the offset whole.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 limitedTarget = current - change;

    // temp needs the old velocity, so it precedes the update. From rest, 10 short of target, omega
    // = 2 and deltaTime = 0.5 give temp = -10, a move of 2.63 and velocity 7.37.
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector3 output = limitedTarget + (change + temp) * exp;

    // Passing the target shows as the remaining and overshot offsets pointing the same way.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = zero();
    }
    return output;
}

bool Vector3::Approximately(const Vector3& a, const Vector3& b, float tolerance) {
    return (a - b).sqrMagnitude() <= tolerance * tolerance;
}

}  // namespace engine
