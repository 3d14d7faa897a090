/*
 * Holds four floats and treats them alike: lengths, dot products, scaling and interpolation
 * include w, with no special case for homogeneous points. A caller builds one from a Vector3 plus
 * an explicit w, works on it here, and gets xyz back through ToVector3. In-place changes go
 * through the compound operators, Normalize and the member Scale, while static functions and free
 * operators leave their operands alone.
 */
#pragma once
// 4D vector: homogeneous coordinates and matrix columns. Equality is exact; use
// Approximately for results of arithmetic.

#include <cassert>

#include "engine/core/math/mathf.h"
#include "engine/core/math/vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // w is spelled out by the caller: 1 for a point, 0 for a direction.
    constexpr Vector4(const Vector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}
    // Drops w without dividing by it, so after a projective transform the caller must divide by w
    // first: (2,4,6,2) comes back as (2,4,6), not (1,2,3).
    constexpr Vector3 ToVector3() const { return {x, y, z}; }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    // Returns a reference to the chosen component, so it can be assigned through. The assert is
    // the only range check; without it, an index outside 0 to 3 selects w.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    // w adds to the length: the point (0,0,0,1) measures 1, not 0.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    // Zero for vectors too short (or not finite) to have a direction; never NaN.
    Vector4 normalized() const;
    // Rescales w together with xyz, so (3,0,0,4) becomes (0.6,0,0,0.8) and a point loses its w of
    // 1.
    void Normalize() { *this = normalized(); }
    constexpr void Scale(const Vector4& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
        w *= s.w;
    }

    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    // Exact per component, so results that differ only by rounding compare unequal.
    friend constexpr bool operator==(const Vector4&, const Vector4&) = default;

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Picks per component, so the result may equal neither input: (1,5,0,0) and (3,2,0,0) give
    // (1,2,0,0).
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z),
                Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z),
                Mathf::Max(a.w, b.w)};
    }
    // Blending two vectors with the same finite w keeps that w, since b.w - a.w is 0.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t};
    }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }

    static float Distance(const Vector4& a, const Vector4& b);
    // Moves at most maxDelta for non-negative values and does not overshoot; a negative maxDelta
    // moves away from target.
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDelta);
    static Vector4 Project(const Vector4& v, const Vector4& onNormal);
    static bool Approximately(const Vector4& a, const Vector4& b, float tolerance = 1e-5f);
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& v) {
    return {-v.x, -v.y, -v.z, -v.w};
}
constexpr Vector4 operator*(const Vector4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator*(float s, const Vector4& v) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
// s is not checked for zero; test it first where it may vanish, as normalized() and Project do.
constexpr Vector4 operator/(const Vector4& v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}

}  // namespace engine
