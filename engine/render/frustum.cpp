#include "engine/render/frustum.h"

namespace engine {
namespace {

float Side(const Vector4& plane, const Vector3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

}  // namespace

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    // Each clip bound -w <= x, x <= w... is a row combination of the matrix.
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    Frustum f;
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    return f;
}

bool Frustum::Contains(const Vector3& point) const {
    for (const Vector4& p : planes)
        if (Side(p, point) < 0.0f) return false;
    return true;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vector4& p : planes) {
        // The box corner furthest along the plane normal decides.
        const float reach = box.extents.x * Mathf::Abs(p.x) + box.extents.y * Mathf::Abs(p.y) +
                            box.extents.z * Mathf::Abs(p.z);
        if (Side(p, box.center) + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace engine
