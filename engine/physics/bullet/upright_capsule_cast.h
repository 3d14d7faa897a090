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

// The object's shape grown by the capsule, in the object's frame (or, for a sphere, in a
// frame with the world's axes at its centre), with the way into that frame worked out: what
// every cast and clearance check against the object needs, so a character's move, whose
// sweeps all meet the same few objects standing still, prepares it once for all of them.
struct UprightForm {
    enum class Kind { NotMine, RoundedBox, Capsule } kind = Kind::NotMine;
    btTransform frame;
    btTransform inverse;  // of frame
    btVector3 inner;      // rounded box: the half extents of the box inside the rounding
    btVector3 own;        // rounded box: the object's own half extents
    int axis = 1;         // capsule: its axis
    btScalar half = 0;    // capsule: half its straight part
    btScalar ownHalf = 0;
    btScalar ownRadius = 0;
    btScalar radius = 0;  // of the rounding: the capsule's radius (and the object's own)
};
// Kind::NotMine for every shape not answered here.
UprightForm FormAgainst(const UprightCapsule& capsule, const btCollisionObject& object);

// The capsule's centre moving from `from` to `to`, against one collision object.
CastAnswer CastUprightCapsule(const UprightCapsule& capsule, const btVector3& from,
                              const btVector3& to, const btCollisionObject& object,
                              CastContact& contact);
// The same against a form made for the capsule and the object where it stands now.
CastAnswer CastUprightCapsule(const UprightForm& form, const btVector3& from, const btVector3& to,
                              CastContact& contact);

// The ray o + t d (t in 0..1, in the form's frame) against a form of Kind::Capsule, with
// RayAxisCapsule's answer to the bit; the start must lie outside the form (as the casts
// check first).
bool RayGrownCapsule(const UprightForm& form, const btVector3& o, const btVector3& d, btScalar& t,
                     btVector3& normal);

// True only when the capsule centred at `center` certainly stays clear of the object; false
// when it touches or overlaps it, and for every shape not answered here.
bool UprightCapsuleClear(const UprightCapsule& capsule, const btVector3& center,
                         const btCollisionObject& object);
bool UprightCapsuleClear(const UprightForm& form, const btVector3& center);

}  // namespace engine::physics_detail
