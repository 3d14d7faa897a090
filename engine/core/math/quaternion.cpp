#include "engine/core/math/quaternion.h"

namespace engine {
namespace {

// Rotation whose local axes map onto the given orthonormal basis (the matrix columns).
// Picks the largest diagonal term to divide by, so no branch loses precision.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
        return Quaternion((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s)
            .normalized();
    }
    if (m00 > m11 && m00 > m22) {
        const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return Quaternion(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s)
            .normalized();
    }
    if (m11 > m22) {
        const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return Quaternion((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s)
            .normalized();
    }
    const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return Quaternion((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s).normalized();
}

float WrapDegrees(float radians) {
    return Mathf::Repeat(radians * Mathf::Rad2Deg, 360.0f);
}

}  // namespace

Quaternion Quaternion::Euler(float pitch, float yaw, float roll) {
    const float halfX = pitch * Mathf::Deg2Rad * 0.5f;
    const float halfY = yaw * Mathf::Deg2Rad * 0.5f;
    const float halfZ = roll * Mathf::Deg2Rad * 0.5f;
    const float sx = Mathf::Sin(halfX), cx = Mathf::Cos(halfX);
    const float sy = Mathf::Sin(halfY), cy = Mathf::Cos(halfY);
    const float sz = Mathf::Sin(halfZ), cz = Mathf::Cos(halfZ);
    // yaw * pitch * roll multiplied out.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::eulerAngles() const {
    // Entries (row, column) of the rotation matrix yaw * pitch * roll that isolate the angles:
    // m12 = -sin p, m10 = cos p sin r, m11 = cos p cos r, m02 = sin y cos p, m22 = cos y cos p.
    const float m12 = 2.0f * (y * z - w * x);
    const float m10 = 2.0f * (x * y + w * z);
    const float m11 = 1.0f - 2.0f * (x * x + z * z);
    const float cosPitch = Mathf::Sqrt(m10 * m10 + m11 * m11);
    const float pitch = Mathf::Atan2(-m12, cosPitch);

    // Below this, yaw and roll from the ratios above carry more rounding error than assuming
    // the pitch is exactly vertical does.
    constexpr float kGimbalCosPitch = 5e-4f;
    if (cosPitch > kGimbalCosPitch) {
        const float m02 = 2.0f * (x * z + w * y);
        const float m22 = 1.0f - 2.0f * (x * x + y * y);
        return {WrapDegrees(pitch), WrapDegrees(Mathf::Atan2(m02, m22)),
                WrapDegrees(Mathf::Atan2(m10, m11))};
    }
    // Looking straight up or down yaw and roll turn about the same axis; keep it all in yaw.
    const float m00 = 1.0f - 2.0f * (y * y + z * z);
    const float m20 = 2.0f * (x * z - w * y);
    return {WrapDegrees(pitch), WrapDegrees(Mathf::Atan2(-m20, m00)), 0.0f};
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = axis.normalized();
    if (n == Vector3::zero()) return identity();
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = Mathf::Sin(half);
    return {n.x * s, n.y * s, n.z * s, Mathf::Cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    const Quaternion q = normalized();
    const float sinHalf = Vector3(q.x, q.y, q.z).magnitude();
    if (sinHalf < 1e-7f) {
        degrees = 0.0f;
        axis = Vector3::right();
        return;
    }
    degrees = 2.0f * Mathf::Atan2(sinHalf, q.w) * Mathf::Rad2Deg;
    axis = Vector3(q.x, q.y, q.z) / sinHalf;
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // Relative test so a short up still works; also catches a zero or non-finite up.
    if (!(r.sqrMagnitude() > 1e-12f * up.sqrMagnitude())) {
        return FromToRotation(Vector3::forward(), f);
    }
    r.Normalize();
    return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = from.normalized();
    const Vector3 t = to.normalized();
    if (f == Vector3::zero() || t == Vector3::zero()) return identity();
    const float d = Vector3::Dot(f, t);
    if (d < -1.0f + 1e-6f) {
        // Any perpendicular axis gives a half turn; world up (projected) keeps characters
        // turning around on the spot instead of flipping over.
        Vector3 axis = Vector3::up() - f * f.y;
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::right() - f * f.x;
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Half-way quaternion: (f x t, 1 + f.t) normalised is the rotation by the angle between.
    const Vector3 c = Vector3::Cross(f, t);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // From the relative rotation's half-angle sine and cosine: precise near 0, unlike acos.
    const Quaternion r = Inverse(a) * b;
    const float sinHalf = Vector3(r.x, r.y, r.z).magnitude();
    return 2.0f * Mathf::Atan2(sinHalf, Mathf::Abs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float d = Dot(a, b);
    Quaternion end = b;
    if (d < 0.0f) {
        end = -b;
        d = -d;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Close rotations divide by a vanishing sine; a normalised lerp is exact enough there.
    if (d < 0.9995f) {
        const float theta = Mathf::Acos(d);
        const float sinTheta = Mathf::Sin(theta);
        wa = Mathf::Sin((1.0f - t) * theta) / sinTheta;
        wb = Mathf::Sin(t * theta) / sinTheta;
    }
    return Quaternion(wa * a.x + wb * end.x, wa * a.y + wb * end.y, wa * a.z + wb * end.z,
                      wa * a.w + wb * end.w)
        .normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion end = Dot(a, b) < 0.0f ? -b : b;
    return Quaternion(a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t,
                      a.w + (end.w - a.w) * t)
        .normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegrees) {
    const float angle = Angle(from, to);
    // Arriving returns to itself, bit for bit, so callers can test for arrival with ==.
    if (angle <= maxDegrees) return to;
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

Quaternion Quaternion::normalized() const {
    const float mag = Mathf::Sqrt(sqrMagnitude());
    if (!(mag >= Mathf::NormalizeEpsilon)) return identity();
    return {x / mag, y / mag, z / mag, w / mag};
}

bool Quaternion::Approximately(const Quaternion& a, const Quaternion& b, float toleranceDegrees) {
    return Angle(a, b) <= toleranceDegrees;
}

}  // namespace engine
