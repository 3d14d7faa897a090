#pragma once
// The signed angle between two directions about an axis, read from both ends at once: a
// body turning towards where it wants to go asks how far off it is, then turns back by the
// same angle seen from the other end, every step.

#include "engine/core/math.h"

namespace tharnvale {

struct TurnAngles {
    float there;  // Vector3::SignedAngle(from, to, axis)
    float back;   // Vector3::SignedAngle(to, from, axis)
};

// The same bits as the two calls. Both share the unsigned angle, the arc tangent that is
// most of the cost: the two cross products are exact negatives of one another (the same
// products, subtracted the other way round) and so have the same length, and the two dot
// products are the same sum. Only the signs are worked out each way, as they must be: a
// zero or a NaN does not change its sign by turning round.
inline TurnAngles SignedAnglesBothWays(const engine::Vector3& from, const engine::Vector3& to,
                                       const engine::Vector3& axis) {
    using engine::Mathf;
    using engine::Vector3;
    const float angle = Vector3::Angle(from, to);
    return {angle * Mathf::Sign(Vector3::Dot(axis, Vector3::Cross(from, to))),
            angle * Mathf::Sign(Vector3::Dot(axis, Vector3::Cross(to, from)))};
}

}  // namespace tharnvale
