#pragma once
// Whether two posed shapes touch, worked out in closed form for the shapes triggers meet
// most: spheres, capsules and boxes. A sphere is a capsule whose segment is a point, so
// three tests cover every pair: segment to segment, segment to box, and box to box by
// separating axes. Touching counts as overlapping, as it does for Bullet's own tests.
// Engine-internal: includes Bullet.

#include <optional>

#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

// Empty when either shape is of another kind (a hull, a mesh, a rounded box).
std::optional<bool> ShapesOverlap(const btCollisionObject& a, const btCollisionObject& b);

// The pieces, for tests. Squared distance between segments p0..p1 and q0..q1.
btScalar SegmentSegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                                 const btVector3& q1);
// Squared distance from segment p0..p1 to the box of half extents `half` at `pose`.
btScalar SegmentBoxDistance2(const btVector3& p0, const btVector3& p1, const btTransform& pose,
                             const btVector3& half);
// Whether two posed boxes overlap or touch.
bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b,
                  const btVector3& halfB);

}  // namespace engine::physics_detail
