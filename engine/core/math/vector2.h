/*
 * Holds two floats with small constexpr arithmetic inline, while the heavier operations are only
 * declared here and are not constexpr. Compound operators, Normalize and the member Scale change
 * the vector in place; the static functions and free operators leave their operands alone. Lerp is
 * LerpUnclamped with t limited first, and magnitude, normalized and Normalize all build on
 * sqrMagnitude.
 */
#pragma once
// 2D vector for screen space, UI and other planar maths. Equality is exact; use
// Approximately for results of arithmetic.

#include <cassert>

#include "engine/core/math/mathf.h"

namespace engine {

// Plain value with public components and no invariant: nothing keeps the length at 1, so code that
// stores a direction must renormalise it after changing it.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    // Both branches are lvalues, so the result refers to the component itself and v[1] = 5 writes
    // y. With asserts compiled out, any index but 0 selects y.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    // Zero for vectors too short (or not finite) to have a direction; never NaN.
    Vector2 normalized() const;
    void Normalize() { *this = normalized(); }
    constexpr void Scale(const Vector2& s) {
        x *= s.x;
        y *= s.y;
    }

    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // s is taken by value, so v *= v.x scales y by the old x even though x has just been
    // overwritten.
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    // A NaN component makes a vector unequal even to itself, while -0 equals 0.
    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // z of the 3D cross product: positive when b is counter-clockwise from a.
    static constexpr float Cross(const Vector2& a, const Vector2& b) {
        return a.x * b.y - a.y * b.x;
    }
    // Rotated a quarter turn counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
        return {a.x * b.x, a.y * b.y};
    }
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // A t outside [0, 1] extrapolates: from (0,0) to (10,0), t = 1.5 gives (15,0).
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // normal must be unit length for a true mirror image: (1,-1) off (0,1) has d = 2 and becomes
    // (1,1).
    static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
        const float d = -2.0f * Dot(normal, direction);
        return {d * normal.x + direction.x, d * normal.y + direction.y};
    }

    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta);
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    static Vector2 Project(const Vector2& v, const Vector2& onNormal);
    // Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
    static float Angle(const Vector2& from, const Vector2& to);
    // Positive when to is counter-clockwise from from, in (-180, 180].
    static float SignedAngle(const Vector2& from, const Vector2& to);
    // tolerance bounds the straight-line distance between a and b, not the difference of each
    // component.
    static bool Approximately(const Vector2& a, const Vector2& b, float tolerance = 1e-5f);
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(const Vector2& v) {
    return {-v.x, -v.y};
}
constexpr Vector2 operator*(const Vector2& v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, const Vector2& v) {
    return {v.x * s, v.y * s};
}
// Division is unchecked: s = 0 yields infinities or NaN, which is why normalized() tests the
// length first.
constexpr Vector2 operator/(const Vector2& v, float s) {
    return {v.x / s, v.y / s};
}

}  // namespace engine
