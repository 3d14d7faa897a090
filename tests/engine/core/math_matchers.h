/*
 * Gives GoogleTest readable text for the maths types and matchers that compare them within a
 * tolerance. The PrintTo overloads sit in the same namespace as the types because GoogleTest finds
 * them by argument-dependent lookup. When a matcher fails, the message combines that printed value
 * with whatever the matcher wrote to its listener.
 */
#pragma once
// Readable failure output and tolerance matchers for the maths tests.

#include <gmock/gmock.h>

#include <ostream>

#include "engine/core/math.h"

namespace engine {

inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "Quaternion(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
// Prints row by row whatever the storage order, so identity reads [1 0 0 0; 0 1 0 0; 0 0 1 0; 0 0
// 0 1].
inline void PrintTo(const Matrix4x4& a, std::ostream* os) {
    *os << "[";
    for (int row = 0; row < 4; ++row) {
        *os << (row ? "; " : "") << a(row, 0) << " " << a(row, 1) << " " << a(row, 2) << " "
            << a(row, 3);
    }
    *os << "]";
}

MATCHER_P2(NearVector, expected, tolerance, "") {
    (void)result_listener;
    // The type of the expected value picks the Approximately to call, so one matcher serves each
    // vector type.
    return decltype(expected)::Approximately(arg, expected, tolerance);
}

// Same rotation: q and -q both match.
MATCHER_P2(SameRotation, expected, toleranceDegrees, "") {
    *result_listener << "angle between is " << Quaternion::Angle(arg, expected) << " degrees";
    return Quaternion::Approximately(arg, expected, toleranceDegrees);
}

MATCHER_P2(NearMatrix, expected, tolerance, "") {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Written as a negated <= so that a NaN element, for which any comparison is false,
            // counts as a difference.
            if (!(std::fabs(arg(row, col) - expected(row, col)) <= tolerance)) {
                *result_listener << "differs at (" << row << ", " << col << ")";
                return false;
            }
        }
    }
    return true;
}

// Angles equal modulo 360.
MATCHER_P2(SameAngle, expected, toleranceDegrees, "") {
    // Signed shortest turn: 359 against 1 gives 2, not 358.
    const float delta = Mathf::DeltaAngle(arg, expected);
    *result_listener << "off by " << delta << " degrees";
    return std::fabs(delta) <= toleranceDegrees;
}

}  // namespace engine
