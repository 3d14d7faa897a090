#pragma once
// Whether Quaternion::RotateTowards(from, to, maxDegrees) is sure to answer `to` itself,
// told without its arc tangent. It answers `to` when the angle between the two, 2 atan(s/|w|)
// of the relative rotation (s the length of its vector part), is within the turn; since
// atan(x) <= x, s at most |w| times half the turn in radians, less a margin far above any
// rounding of either side, is within it. An agent turning towards its heading is there, or
// nearly, most steps. False says nothing: RotateTowards decides.

#include "engine/core/math.h"

namespace engine::nav_detail {

inline bool TurnSurelyWithin(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    constexpr float kMargin = 1e-3f;
    const Quaternion r = Quaternion::Inverse(from) * to;
    const float s = Vector3(r.x, r.y, r.z).magnitude();
    const float halfTurn = maxDegrees * Mathf::Deg2Rad * 0.5f;
    return s <= Mathf::Abs(r.w) * halfTurn * (1.0f - kMargin);
}

}  // namespace engine::nav_detail
