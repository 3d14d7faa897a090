#pragma once
// Everything of the engine's maths in one include, and the checks every caller of it shares.

#include <cmath>

#include "engine/core/math/bounds.h"
#include "engine/core/math/color.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/matrix4x4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/ray.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector4.h"

namespace engine {

// Whether every component is a number and no infinity: what a pose, a direction or a point
// read from outside must be before it goes anywhere that keeps it.
inline bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace engine
