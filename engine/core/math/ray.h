#pragma once
// Half-line from origin. The constructor normalises direction so GetPoint distances are in
// world units; code that assigns direction directly must keep it unit length.

#include "engine/core/math/vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();

    constexpr Ray() = default;
    // A zero direction stays zero (every point is the origin) rather than becoming NaN.
    Ray(const Vector3& origin, const Vector3& direction)
        : origin(origin), direction(direction.normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    friend constexpr bool operator==(const Ray&, const Ray&) = default;
};

}  // namespace engine
