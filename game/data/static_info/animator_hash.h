#pragma once
// Animator parameter names are turned into integer ids once, so the per-frame animation code
// never hashes a name. The ids are the engine's own, so the animator finds them.

#include <string_view>

#include "engine/core/name_hash.h"

namespace tharnvale {

constexpr int AnimatorParameterHash(std::string_view name) { return engine::NameHash(name); }

}  // namespace tharnvale
