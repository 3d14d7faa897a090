#pragma once
// The six planes of a camera's view volume, for testing what it can see.

#include <array>

#include "engine/core/math.h"

namespace engine {

struct Frustum {
    // Plane (a, b, c, d): a point p is on the inner side when a p.x + b p.y + c p.z + d >= 0.
    // Order: left, right, bottom, top, near, far.
    std::array<Vector4, 6> planes{};

    // From a projection times world-to-camera matrix whose clip volume is -w..w on all axes.
    static Frustum FromMatrix(const Matrix4x4& viewProjection);

    bool Contains(const Vector3& point) const;
    // Conservative: a box near a corner outside may still count, a box inside never fails.
    bool Intersects(const Bounds& box) const;
};

}  // namespace engine
