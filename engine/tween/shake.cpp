#include "engine/tween/shake.h"

#include <algorithm>

namespace engine {
namespace {

Vector3 RandomDirection(Random& random) {
    while (true) {
        const auto p = random.InsideUnitSphere();
        const Vector3 v(p[0], p[1], p[2]);
        // Points very near the centre have no reliable direction.
        if (v.sqrMagnitude() > 0.01f) return v.normalized();
    }
}

// Straight back from `direction`, turned by up to `randomness` degrees about a random axis
// across it, so the shake swings to and fro instead of drifting to one side.
Vector3 NextDirection(const Vector3& direction, float randomness, Random& random) {
    const Vector3 back = -direction;
    if (randomness <= 0.0f) return back;
    Vector3 axis;
    do {
        axis = Vector3::Cross(back, RandomDirection(random));
    } while (axis.sqrMagnitude() < 0.01f);
    const float angle = random.Range(-randomness, randomness);
    return (Quaternion::AngleAxis(angle, axis.normalized()) * back).normalized();
}

}  // namespace

std::vector<Vector3> MakeShakePath(const ShakeSettings& settings, Random& random) {
    const float seconds = std::max(settings.duration, 0.0f);
    const int swings =
        std::max(2, static_cast<int>(static_cast<float>(settings.vibrato) * seconds));
    const float randomness = std::clamp(settings.randomness, 0.0f, 180.0f);
    std::vector<Vector3> path;
    path.reserve(static_cast<size_t>(swings) + 1);
    path.push_back(Vector3::zero());
    Vector3 direction = RandomDirection(random);
    for (int i = 0; i < swings - 1; ++i) {
        if (i > 0) direction = NextDirection(direction, randomness, random);
        const float reach =
            settings.fadeOut ? static_cast<float>(swings - i) / static_cast<float>(swings) : 1.0f;
        path.push_back(Vector3::Scale(direction * reach, settings.strength));
    }
    path.push_back(Vector3::zero());
    return path;
}

Vector3 SampleShakePath(const std::vector<Vector3>& path, float t) {
    if (path.size() < 2 || !(t > 0.0f)) return Vector3::zero();
    if (t >= 1.0f) return path.back();
    const float scaled = t * static_cast<float>(path.size() - 1);
    const auto i = std::min(static_cast<size_t>(scaled), path.size() - 2);
    return Vector3::LerpUnclamped(path[i], path[i + 1], scaled - static_cast<float>(i));
}

}  // namespace engine
