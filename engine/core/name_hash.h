#pragma once
// Stable 32-bit hash of a name (FNV-1a), for the ids that animator parameters, states and
// shader properties are looked up by. The same text gives the same id in every run and on
// every machine, so ids can be computed once and kept in tables.

#include <cstdint>
#include <string_view>

namespace engine {

constexpr int NameHash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine
