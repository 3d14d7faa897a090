/*
 * Gives the maths types their nlohmann-json conversions, which the library finds by
 * argument-dependent lookup because they sit in the types' own namespace. Writing lists the
 * components in order. Reading goes through one helper that checks the array's length and fills a
 * local float buffer, from which the value is then built. The target is assigned last, so a failed
 * read leaves it unchanged.
 */
#pragma once
// JSON forms of the maths types: vectors and quaternions as arrays of numbers, colours as
// [r, g, b] or [r, g, b, a].

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

namespace detail {
// `out` needs room for maxCount floats; slots past the array's size stay as the caller set them.
// Throwing the library's own exception type lets handlers of nlohmann::json::exception catch a
// wrong shape too.
inline void ReadFloats(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount,
                       const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        throw nlohmann::json::type_error::create(
            302,
            std::string("expected ") + what + " as an array of " + std::to_string(minCount) +
                (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers",
            &j);
    for (size_t i = 0; i < j.size(); ++i) out[i] = j[i].get<float>();
}
}  // namespace detail

inline void to_json(nlohmann::json& j, const Vector2& v) {
    j = {v.x, v.y};
}
inline void from_json(const nlohmann::json& j, Vector2& v) {
    float f[2];
    detail::ReadFloats(j, f, 2, 2, "a 2-vector");
    v = Vector2(f[0], f[1]);
}
inline void to_json(nlohmann::json& j, const Vector3& v) {
    j = {v.x, v.y, v.z};
}
inline void from_json(const nlohmann::json& j, Vector3& v) {
    float f[3];
    detail::ReadFloats(j, f, 3, 3, "a 3-vector");
    v = Vector3(f[0], f[1], f[2]);
}
inline void to_json(nlohmann::json& j, const Vector4& v) {
    j = {v.x, v.y, v.z, v.w};
}
inline void from_json(const nlohmann::json& j, Vector4& v) {
    float f[4];
    detail::ReadFloats(j, f, 4, 4, "a 4-vector");
    v = Vector4(f[0], f[1], f[2], f[3]);
}
inline void to_json(nlohmann::json& j, const Quaternion& q) {
    j = {q.x, q.y, q.z, q.w};
}
inline void from_json(const nlohmann::json& j, Quaternion& q) {
    float f[4];
    detail::ReadFloats(j, f, 4, 4, "a quaternion");
    q = Quaternion(f[0], f[1], f[2], f[3]);
}
inline void to_json(nlohmann::json& j, const Color& c) {
    j = {c.r, c.g, c.b, c.a};
}
inline void from_json(const nlohmann::json& j, Color& c) {
    // Alpha is preset to 1, so [1, 0, 0] gives 1, 0, 0, 1.
    float f[4] = {0, 0, 0, 1};
    detail::ReadFloats(j, f, 3, 4, "a colour");
    c = Color(f[0], f[1], f[2], f[3]);
}

}  // namespace engine
