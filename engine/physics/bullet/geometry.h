#pragma once
// Questions about one collider's shape at its pose. Engine-internal: includes Bullet.

#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/core/math.h"

namespace engine::physics_detail {

// Nearest point of the shape to `p`: `p` itself inside a convex shape.
Vector3 ClosestPointOn(const btCollisionObject& body, const Vector3& p);

// Appends the shape's surface as world-space triangles, wound so that Cross(b - a, c - a)
// points outwards. `mirrored` says the shape's scale turns it inside out.
void AppendTriangles(const btCollisionObject& body, bool mirrored, std::vector<Vector3>& vertices,
                     std::vector<int>& triangles);

}  // namespace engine::physics_detail
