#pragma once
// Animator parameter names are turned into integer ids once, so the per-frame animation code
// never hashes a name. The animator must key its parameters with the same function.

#include <cstdint>
#include <string_view>

namespace tharnvale {

// 32-bit FNV-1a of the name's bytes, as a signed id.
constexpr int AnimatorParameterHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

}  // namespace tharnvale
