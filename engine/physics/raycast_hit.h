#pragma once
// What a physics query reports, and whether trigger colliders take part in it.

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Collider;

// UseGlobal follows Physics::queriesHitTriggers() (true unless the game changes it).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;          // on the surface that was hit, in world space
    Vector3 normal;         // unit length, pointing out of the surface towards the query
    float distance = 0.0f;  // from the query's origin along its direction
    // Reads empty once the collider is destroyed, so a stored hit never dangles.
    Ref<Collider> collider;
};

}  // namespace engine
