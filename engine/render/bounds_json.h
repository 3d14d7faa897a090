/*
 * Converts Bounds to and from JSON through the hooks nlohmann::json finds by argument type,
 * refusing malformed boxes with a type_error.
 */
#pragma once
// JSON form of a box: { "center": [x, y, z], "size": [x, y, z] }.

#include <nlohmann/json.hpp>

#include "engine/core/json_math.h"

namespace engine {

inline void to_json(nlohmann::json& j, const Bounds& b) {
    j = {{"center", b.center}, {"size", b.size()}};
}

inline void from_json(const nlohmann::json& j, Bounds& b) {
    // With both keys present, a count of two rules out extra or misspelled keys.
    if (!j.is_object() || !j.contains("center") || !j.contains("size") || j.size() != 2)
        throw nlohmann::json::type_error::create(
            302, "expected a box as { \"center\": [x, y, z], \"size\": [x, y, z] }", &j);
    // The box is assigned last, so a refused size leaves it unchanged.
    const Vector3 size = j.at("size").get<Vector3>();
    if (size.x < 0.0f || size.y < 0.0f || size.z < 0.0f)
        throw nlohmann::json::type_error::create(302, "a box size must not be negative", &j);
    b = Bounds::FromCenterSize(j.at("center").get<Vector3>(), size);
}

}  // namespace engine
