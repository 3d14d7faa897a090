/*
 * Does the matrix work behind object, camera and projection transforms: products, point and
 * direction transforms, the inverse, and the builders. Code here mixes m[column][row] with r(row,
 * column), so the indices swap between the two forms. The determinant and the inverse share one
 * set of 2x2 minors, while TRS and LookAt take their axes from quaternions.
 */
#include "engine/core/math/matrix4x4.h"

namespace engine {

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r = Matrix4x4::zero();
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            // Each result column is a applied to the matching column of b.
            r.m[col][row] = a.m[0][row] * b.m[col][0] + a.m[1][row] * b.m[col][1] +
                            a.m[2][row] * b.m[col][2] + a.m[3][row] * b.m[col][3];
        }
    }
    return r;
}

Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return a.GetColumn(0) * v.x + a.GetColumn(1) * v.y + a.GetColumn(2) * v.z +
           a.GetColumn(3) * v.w;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector4 r = *this * Vector4(p, 1.0f);
    // A w of 0 means a point at infinity; the undivided xyz is then its direction.
    if (r.w == 0.0f) return r.ToVector3();
    return r.ToVector3() / r.w;
}

// Agrees with MultiplyPoint only when the bottom row is (0, 0, 0, 1), so it does not suit a
// Perspective matrix.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out column 3, so translation has no effect. Length follows the scale, and surface normals
// under uneven scale need the inverse transpose instead.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

namespace {

// 2x2 minors of the top two and bottom two rows; the determinant and every cofactor of a 4x4
// matrix are sums of their products (Laplace expansion along two rows).
struct Minors {
    // Indices 0 to 5 stand for the column pairs 01, 02, 03, 12, 13 and 23; s takes rows 0 and 1, c
    // takes rows 2 and 3.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;
};

Minors ComputeMinors(const Matrix4x4& a) {
    Minors n{};
    n.s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    n.s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    n.s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    n.s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    n.s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    n.s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    n.c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    n.c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    n.c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    n.c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    n.c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    n.c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    return n;
}

float Determinant(const Minors& n) {
    // Each s meets the c of the two remaining columns, so the indices add up to 5. For the
    // identity only s0 * c5 = 1 is left.
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

}  // namespace

float Matrix4x4::determinant() const {
    return Determinant(ComputeMinors(*this));
}

Matrix4x4 Matrix4x4::inverse() const {
    const Matrix4x4& a = *this;
    const Minors n = ComputeMinors(a);
    const float det = Determinant(n);
    const float invDet = 1.0f / det;
    // Testing invDet as well catches a det so small that its reciprocal overflows, such as 1e-39,
    // and a NaN det.
    if (det == 0.0f || !std::isfinite(invDet)) return zero();

    Matrix4x4 r;
    // Transposed cofactors over the determinant: r(0, 1), for example, uses nothing from row 1 or
    // column 0 of a.
    r(0, 0) = (a(1, 1) * n.c5 - a(1, 2) * n.c4 + a(1, 3) * n.c3) * invDet;
    r(0, 1) = (-a(0, 1) * n.c5 + a(0, 2) * n.c4 - a(0, 3) * n.c3) * invDet;
    r(0, 2) = (a(3, 1) * n.s5 - a(3, 2) * n.s4 + a(3, 3) * n.s3) * invDet;
    r(0, 3) = (-a(2, 1) * n.s5 + a(2, 2) * n.s4 - a(2, 3) * n.s3) * invDet;

    r(1, 0) = (-a(1, 0) * n.c5 + a(1, 2) * n.c2 - a(1, 3) * n.c1) * invDet;
    r(1, 1) = (a(0, 0) * n.c5 - a(0, 2) * n.c2 + a(0, 3) * n.c1) * invDet;
    r(1, 2) = (-a(3, 0) * n.s5 + a(3, 2) * n.s2 - a(3, 3) * n.s1) * invDet;
    r(1, 3) = (a(2, 0) * n.s5 - a(2, 2) * n.s2 + a(2, 3) * n.s1) * invDet;

    r(2, 0) = (a(1, 0) * n.c4 - a(1, 1) * n.c2 + a(1, 3) * n.c0) * invDet;
    r(2, 1) = (-a(0, 0) * n.c4 + a(0, 1) * n.c2 - a(0, 3) * n.c0) * invDet;
    r(2, 2) = (a(3, 0) * n.s4 - a(3, 1) * n.s2 + a(3, 3) * n.s0) * invDet;
    r(2, 3) = (-a(2, 0) * n.s4 + a(2, 1) * n.s2 - a(2, 3) * n.s0) * invDet;

    r(3, 0) = (-a(1, 0) * n.c3 + a(1, 1) * n.c1 - a(1, 2) * n.c0) * invDet;
    r(3, 1) = (a(0, 0) * n.c3 - a(0, 1) * n.c1 + a(0, 2) * n.c0) * invDet;
    r(3, 2) = (-a(3, 0) * n.s3 + a(3, 1) * n.s1 - a(3, 2) * n.s0) * invDet;
    r(3, 3) = (a(2, 0) * n.s3 - a(2, 1) * n.s1 + a(2, 2) * n.s0) * invDet;
    return r;
}

// Expects a unit q; other lengths do not give a pure rotation. q and -q give the same matrix,
// since each term is a product of two components.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Columns are the rotated right, up and forward axes.
    return {{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f},
            {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f},
            {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}};
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale) {
    Matrix4x4 r = Rotate(rotation);
    // Scaling the columns equals Rotate * Scale without a full matrix product.
    r.SetColumn(0, r.GetColumn(0) * scale.x);
    r.SetColumn(1, r.GetColumn(1) * scale.y);
    r.SetColumn(2, r.GetColumn(2) * scale.z);
    r.SetColumn(3, Vector4(position, 1.0f));
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / Mathf::Tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    const float depth = zFar - zNear;
    Matrix4x4 r = zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With near 1 and far 3 this row gives 2z - 3 and w is z: z = 1 yields -1 / 1 = -1, z = 3
    // yields 3 / 3 = 1.
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = -2.0f * zFar * zNear / depth;
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    // Through LookRotation so a degenerate up is handled the same way as for objects.
    const Quaternion rotation = Quaternion::LookRotation(target - eye, up);
    // When eye equals target the rotation is the identity, so the view only translates.
    const Vector3 right = rotation * Vector3::right();
    const Vector3 camUp = rotation * Vector3::up();
    const Vector3 forward = rotation * Vector3::forward();
    // Rows are the camera axes (transpose of the rotation), then translate eye to the origin.
    return {
        {right.x, camUp.x, forward.x, 0.0f},
        {right.y, camUp.y, forward.y, 0.0f},
        {right.z, camUp.z, forward.z, 0.0f},
        {-Vector3::Dot(right, eye), -Vector3::Dot(camUp, eye), -Vector3::Dot(forward, eye), 1.0f}};
}

}  // namespace engine
