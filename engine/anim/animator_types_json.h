#pragma once
// JSON names of the animator's settings, for scene fields. Unknown names are errors.

#include <nlohmann/json.hpp>

#include "engine/anim/animator_types.h"

namespace engine {

void to_json(nlohmann::json& j, AnimatorUpdateMode mode);
void from_json(const nlohmann::json& j, AnimatorUpdateMode& mode);
void to_json(nlohmann::json& j, AnimatorCullingMode mode);
void from_json(const nlohmann::json& j, AnimatorCullingMode& mode);

}  // namespace engine
