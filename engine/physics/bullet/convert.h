#pragma once
// Engine maths to Bullet and back. Engine-internal: includes Bullet.
//
// Both sides store plain components and rotate with the same quaternion formula, so the
// values copy across unchanged; the left-handed convention only matters to how the game
// reads them.

#include <LinearMath/btTransform.h>

#include "engine/core/math.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}
inline btTransform Pose(const Vector3& position, const Quaternion& rotation = Quaternion()) {
    return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace engine::physics_detail
