#pragma once
// Rotation quaternion (x, y, z vector part, w scalar part). Rotations follow the left-handed
// world: a positive angle about up turns forward towards right, about right turns forward
// down. Default-constructed is the identity, not the (unusable) zero quaternion.
// Equality is exact per component; Approximately compares the rotations.

#include "engine/core/math/vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Degrees. Applies roll (z) first, then pitch (x), then yaw (y):
    // Euler(p, y, r) == AngleAxis(y, up) * AngleAxis(p, right) * AngleAxis(r, forward).
    static Quaternion Euler(float pitch, float yaw, float roll);
    static Quaternion Euler(const Vector3& degrees) {
        return Euler(degrees.x, degrees.y, degrees.z);
    }
    // Inverse of Euler with every angle in [0, 360); round-trips for pitch in (-90, 90).
    // Looking straight up or down, the roll is folded into the yaw.
    Vector3 eulerAngles() const;

    // Identity for a zero axis.
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Angle in [0, 360]; for (near) identity the axis is right.
    void ToAngleAxis(float& degrees, Vector3& axis) const;
    // Rotation whose forward is forward and whose up is as close to up as possible.
    // Identity for a zero forward; when up is parallel to forward, the shortest turn from
    // world forward is used.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // Shortest rotation taking from's direction to to's; identity if either is zero. Opposite
    // vectors turn about the axis closest to world up.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    // Conjugate: every rotation quaternion is unit length.
    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Degrees between the two rotations, [0, 180]; q and -q are the same rotation.
    static float Angle(const Quaternion& a, const Quaternion& b);

    // All interpolations take the shorter way round and return unit quaternions.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Steps at most maxDegrees from from towards to, never past it.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

    constexpr float sqrMagnitude() const { return Dot(*this, *this); }
    // Identity when too short to normalise.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }

    static bool Approximately(const Quaternion& a, const Quaternion& b,
                              float toleranceDegrees = 1e-3f);

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

// a * b rotates by b first, then by a.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

constexpr Quaternion operator-(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

// q v q^-1 without building the matrix: v + w t + u x t, with u the vector part and
// t = 2 u x v.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

}  // namespace engine
