#pragma once
// 4x4 float matrix for transforms and projection.
//
// Storage is column-major, m[column][row]: m[3] is the translation column, and the array
// uploads to the GPU as is. Vectors are columns multiplied on the right (M * v), so A * B
// applies B first. operator()(row, column) reads in the usual mathematical order.
// Default-constructed is the identity.

#include <array>

#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector4.h"

namespace engine {

struct Matrix4x4 {
    std::array<std::array<float, 4>, 4> m{{{1.0f, 0.0f, 0.0f, 0.0f},
                                           {0.0f, 1.0f, 0.0f, 0.0f},
                                           {0.0f, 0.0f, 1.0f, 0.0f},
                                           {0.0f, 0.0f, 0.0f, 1.0f}}};

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{{{c0.x, c0.y, c0.z, c0.w},
             {c1.x, c1.y, c1.z, c1.w},
             {c2.x, c2.y, c2.z, c2.w},
             {c3.x, c3.y, c3.z, c3.w}}} {}

    static constexpr Matrix4x4 identity() { return {}; }
    static constexpr Matrix4x4 zero() {
        return {Vector4::zero(), Vector4::zero(), Vector4::zero(), Vector4::zero()};
    }

    constexpr float operator()(int row, int column) const { return m[column][row]; }
    constexpr float& operator()(int row, int column) { return m[column][row]; }
    constexpr Vector4 GetColumn(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    constexpr Vector4 GetRow(int i) const { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }
    constexpr void SetColumn(int i, const Vector4& v) { m[i] = {v.x, v.y, v.z, v.w}; }
    constexpr void SetRow(int i, const Vector4& v) {
        m[0][i] = v.x;
        m[1][i] = v.y;
        m[2][i] = v.z;
        m[3][i] = v.w;
    }

    // Full projective transform: divides by the resulting w (skipped when w is 0).
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform: rotation, scale and translation, no divide.
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Rotation and scale only, for directions.
    Vector3 MultiplyVector(const Vector3& v) const;

    float determinant() const;
    // General inverse; a singular (or non-invertible in float) matrix gives the zero matrix.
    Matrix4x4 inverse() const;
    constexpr Matrix4x4 transpose() const { return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)}; }

    static constexpr Matrix4x4 Translate(const Vector3& v) {
        Matrix4x4 r;
        r.m[3] = {v.x, v.y, v.z, 1.0f};
        return r;
    }
    static constexpr Matrix4x4 Scale(const Vector3& s) {
        Matrix4x4 r;
        r.m[0][0] = s.x;
        r.m[1][1] = s.y;
        r.m[2][2] = s.z;
        return r;
    }
    static Matrix4x4 Rotate(const Quaternion& q);
    // Translate * Rotate * Scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    // Left-handed projection: view space looks down +z, and depth from near to far maps to
    // clip z / w from -1 to 1. fov is the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    // World-to-view matrix for a camera at eye looking at target: target lands on +z and
    // up stays as close to +y as possible. The inverse is the camera's own transform.
    static Matrix4x4 LookAt(const Vector3& eye, const Vector3& target,
                            const Vector3& up = Vector3::up());

    friend constexpr bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);

}  // namespace engine
