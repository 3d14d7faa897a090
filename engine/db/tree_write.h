#pragma once
// One change of a multi-path update: the value to put at a path, or null to remove the
// node there with everything under it.

#include <nlohmann/json.hpp>

#include "engine/db/tree_path.h"

namespace engine::db {

struct TreeWrite {
    Path path;
    nlohmann::json value;  // null: remove
};

}  // namespace engine::db
