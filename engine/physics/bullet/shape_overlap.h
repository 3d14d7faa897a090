#pragma once
// Whether two posed shapes touch, worked out in closed form for the shapes triggers meet
// most: spheres, capsules and boxes. A sphere is a capsule whose segment is a point, so
// three tests cover every pair: segment to segment, segment to box, and box to box by
// separating axes. Touching counts as overlapping, as it does for Bullet's own tests.
// Engine-internal: includes Bullet.

#include <cstdint>
#include <optional>

#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

// Empty when either shape is of another kind (a hull, a mesh, a rounded box).
std::optional<bool> ShapesOverlap(const btCollisionObject& a, const btCollisionObject& b);

// A posed shape as the closed forms read it: a sphere or capsule as the segment its sphere
// sweeps, a box by its pose and extents. Worked out once, it serves every pair the object is
// tested in, with the same bits ShapesOverlap would work out for each.
struct ShapeForm {
    enum class Kind : uint8_t { Other, Swept, Box };
    btVector3 p0{0, 0, 0};  // the swept segment's ends
    btVector3 p1{0, 0, 0};
    btVector3 half{0, 0, 0};            // the box's half extents without its margin
    const btTransform* pose = nullptr;  // the box's
    btScalar radius = 0;                // the swept sphere's, or the box's margin
    Kind kind = Kind::Other;
};
void FormOf(const btCollisionObject& object, ShapeForm& out);
// What ShapesOverlap says of the two objects the forms were made of, in the same order.
std::optional<bool> FormsOverlap(const ShapeForm& a, const ShapeForm& b);

// Whether every segment with both ends in the axis-aligned box lo..hi surely lies inside the
// posed box `box`, so deep that FormsOverlap says yes for it against `box` at any reach of
// zero or more, rounding and all. A volume round a crowd holds every body it meets: one
// question for all of them spares each its own test. False when unsure, and for any corner
// that is not finite.
bool HoldsSegmentsSurely(const ShapeForm& box, const btVector3& lo, const btVector3& hi);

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
