#pragma once
// The Bullet side of one collider. Engine-internal: includes Bullet.

#include <memory>

#include <btBulletCollisionCommon.h>

#include "engine/core/math.h"

namespace engine {
class Collider;
}

namespace engine::physics_detail {

struct ColliderBody {
    btCollisionObject object;
    // What `object` collides with; null while the collider has nothing to collide with.
    std::unique_ptr<btCollisionShape> shape;
    // The world scale `shape` was built for; a different scale rebuilds it.
    Vector3 builtScale = Vector3::zero();
    bool built = false;
    // The world's pose stamp when `object` last took its object's pose.
    uint64_t syncedStamp = 0;
    bool warnedBadPose = false;
};

inline Collider* ColliderOf(const btCollisionObject* object) {
    return static_cast<Collider*>(object->getUserPointer());
}

}  // namespace engine::physics_detail
