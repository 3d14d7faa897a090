#pragma once
// Ray tests against the collision world. Boxes, spheres and capsules are met in closed form
// (Bullet casts a point at them with an iterative convex cast, the bulk of a ray's cost);
// every other shape goes to Bullet. Results reach the callback as Bullet's own would:
// fractions along from..to, normals in world space, nearest first only where the callback
// keeps the nearest. A ray that starts inside a box, sphere or capsule leaves it unseen.
// Engine-internal.

#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

// Every collider of the world along the segment that the callback accepts.
void RayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb);

// One collision object, whatever the callback's filter says.
void RayTestObject(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                   btCollisionWorld::RayResultCallback& cb);

// The closed-form test alone, in the shape's own frame: false when the shape is not one it
// knows (`known` then false too). On a hit, `fraction` is along from..to and `normal` points
// out of the shape, both in the shape's frame.
bool PrimitiveRay(const btCollisionShape& shape, const btVector3& from, const btVector3& to,
                  bool& known, btScalar& fraction, btVector3& normal);

// The closed-form pieces, for segments o + t d with t in 0..1, each in the frame where the
// shape sits at the origin (the sphere at c). A segment that starts inside never hits.
// A box of half extents h; the normal is the face's.
bool RayAlignedBox(const btVector3& h, const btVector3& o, const btVector3& d, btScalar& t,
                   btVector3& normal);
// A sphere of radius r centred at c.
bool RaySphereAt(const btVector3& c, btScalar r, const btVector3& o, const btVector3& d,
                 btScalar& t, btVector3& normal);
// The side of a capsule along `axis` (0, 1, 2): the infinite cylinder of radius r, within
// the straight part from -halfHeight to halfHeight; the end caps are not asked.
bool RayAxisCylinderSide(int axis, btScalar halfHeight, btScalar r, const btVector3& o,
                         const btVector3& d, btScalar& t, btVector3& normal);
// A capsule along `axis` (0, 1, 2) with a straight part from -halfHeight to halfHeight.
bool RayAxisCapsule(int axis, btScalar halfHeight, btScalar r, const btVector3& o,
                    const btVector3& d, btScalar& t, btVector3& normal);
// Squared distance from p to the segment along `axis` from -halfHeight to halfHeight.
btScalar AxisSegmentDistanceSq(const btVector3& p, int axis, btScalar halfHeight);

}  // namespace engine::physics_detail
