#pragma once
// The path of a position shake: offsets from the start that the shaken object visits one
// after another, at even intervals, ending back at the start.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace engine {

struct ShakeSettings {
    float duration = 1.0f;
    Vector3 strength = Vector3::one();
    // Direction changes per second.
    int vibrato = 10;
    // How far, in degrees (0..180), each new direction may stray from straight back.
    float randomness = 90.0f;
    // The swing shrinks towards the end instead of stopping abruptly.
    bool fadeOut = true;
};

// Points visited in order, the first and the last being zero (the start itself); the
// shake spends the same time between each pair. Always at least three points.
std::vector<Vector3> MakeShakePath(const ShakeSettings& settings, Random& random);

// The offset at progress t (0..1) along a path from MakeShakePath.
Vector3 SampleShakePath(const std::vector<Vector3>& path, float t);

}  // namespace engine
