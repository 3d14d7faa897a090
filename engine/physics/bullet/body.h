#pragma once
// The Bullet side of one collider. Engine-internal: includes Bullet.

#include <cstdint>
#include <memory>

#include <btBulletCollisionCommon.h>

#include "engine/core/math.h"

namespace engine {
class Collider;
}

namespace engine::physics_detail {

// A sync of a moved body reads the fields below and writes the pose of `object` for each
// collider: they come first and the whole starts on a cache line, so that is two lines (and
// the one of the broadphase handle when the box must move), not one more at the far end.
struct alignas(64) ColliderBody {
    // The world's pose stamp when `object` last took its object's pose.
    uint64_t syncedStamp = 0;
    // What `object` collides with; null while the collider has nothing to collide with.
    std::unique_ptr<btCollisionShape> shape;
    // The world scale `shape` was built for; a different scale rebuilds it.
    Vector3 builtScale = Vector3::zero();
    bool built = false;
    bool warnedBadPose = false;
    // How the shape's broadphase box at a pose follows from its box at its own origin
    // (`localHalf` either way of the centre), so a sync need not read the shape: a box's or
    // a capsule's turns with the pose, a sphere's never turns; any other kind asks the shape.
    enum class Bound : uint8_t { AskShape, Turned, Unturned };
    Bound bound = Bound::AskShape;
    Vector3 localHalf = Vector3::zero();
    btCollisionObject object;
};

inline Collider* ColliderOf(const btCollisionObject* object) {
    return static_cast<Collider*>(object->getUserPointer());
}

}  // namespace engine::physics_detail
