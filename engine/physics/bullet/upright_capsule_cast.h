#pragma once
// Exact sweeps and clearance checks of an upright capsule (a character's body) against
// boxes, spheres and capsules. The capsule's path meets such a shape exactly where the ray
// of its centre meets the shape grown by the capsule: a rounded box, lengthened along the
// box axis that stands upright, or a capsule again. A handful of closed-form ray tests stand
// for Bullet's iterative convex cast, which is most of what moving a character costs.
// Everything else (meshes, terrain, boxes and capsules tilted off the upright) is not
// answered here, nor is a capsule that starts touching or inside the shape: Bullet's own
// sweep and contact test keep those. Engine-internal.

#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

struct UprightCapsule {
    btScalar radius;
    btScalar halfStraight;  // half the cylinder between the end spheres
};

enum class CastAnswer { Miss, Hit, NotMine };

struct CastContact {
    btScalar fraction = 1;  // along from..to
    btVector3 normal;       // world space, out of the object
    btVector3 point;        // world space, on the object's surface
};

// The capsule's centre moving from `from` to `to`, against one collision object.
CastAnswer CastUprightCapsule(const UprightCapsule& capsule, const btVector3& from,
                              const btVector3& to, const btCollisionObject& object,
                              CastContact& contact);

// True only when the capsule centred at `center` certainly stays clear of the object; false
// when it touches or overlaps it, and for every shape not answered here.
bool UprightCapsuleClear(const UprightCapsule& capsule, const btVector3& center,
                         const btCollisionObject& object);

}  // namespace engine::physics_detail
