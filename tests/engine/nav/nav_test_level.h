#pragma once
// A small level built in code, shared by the navigation tests:
//
//   floor    20 x 20 at y = 0, x and z in [-10, 10]
//   wall     across the middle (z = 0), x in [-10, 6]: the way from south to north is
//            the gap at x in [6, 10]
//   ramp     from the floor's east edge (x = 10, y = 0) up to a platform (x in [14, 18],
//            y = 1.5), z in [-2, 2]
//   island   4 x 4 at x = 30, y = 0: on the mesh but out of reach
//
// Geometry objects sit at the centre of their shape, their vertices in local space.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_geometry.h"

namespace engine::testing {

// Appends a quad with its front (clockwise seen from outside) towards `outward`.
inline void AddQuad(NavMeshGeometry& g, Vector3 a, Vector3 b, Vector3 c, Vector3 d,
                    const Vector3& outward) {
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0.0f) std::swap(b, d);
    const int base = static_cast<int>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), {a, b, c, d});
    g.triangles.insert(g.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

inline NavMeshGeometry& AddBox(Engine& engine, const std::string& name, const Vector3& center,
                               const Vector3& size, bool walkable = true) {
    SceneObject& o = engine.CreateObject(name);
    o.transform().SetPosition(center);
    auto* g = o.AddComponent<NavMeshGeometry>();
    g->walkable = walkable;
    const Vector3 h = size * 0.5f;
    auto p = [&](float sx, float sy, float sz) { return Vector3(sx * h.x, sy * h.y, sz * h.z); };
    AddQuad(*g, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), Vector3::up());
    AddQuad(*g, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), Vector3::down());
    AddQuad(*g, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), Vector3::back());
    AddQuad(*g, p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), Vector3::forward());
    AddQuad(*g, p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), Vector3::left());
    AddQuad(*g, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), Vector3::right());
    return *g;
}

inline void BuildTestLevel(Engine& engine) {
    AddBox(engine, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    AddBox(engine, "Wall", {-2, 1, 0}, {16, 2, 0.4f});
    AddBox(engine, "Platform", {16, 0.75f, 0}, {4, 1.5f, 4});
    SceneObject& ramp = engine.CreateObject("Ramp");
    auto* g = ramp.AddComponent<NavMeshGeometry>();
    AddQuad(*g, {10, 0, -2}, {10, 0, 2}, {14, 1.5f, 2}, {14, 1.5f, -2}, Vector3::up());
    AddBox(engine, "Island", {30, -0.5f, 0}, {4, 1, 4});
}

inline constexpr Vector3 kSouth{-6, 0, -6};
inline constexpr Vector3 kNorth{-6, 0, 6};
inline constexpr Vector3 kPlatform{16, 1.5f, 0};
inline constexpr Vector3 kIsland{30, 0, 0};

// A fresh folder for one test's profile, removed with what is in it.
class TempProfile {
public:
    TempProfile() {
        const char* root = std::getenv("THARNVALE_TEST_TMP");
        std::filesystem::path base = root ? root : std::filesystem::temp_directory_path();
        std::random_device seed;
        path_ = base / ("nav-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempProfile() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempProfile(const TempProfile&) = delete;
    TempProfile& operator=(const TempProfile&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline float PathLength(const std::vector<Vector3>& corners) {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        sum += Vector3::Distance(corners[i - 1], corners[i]);
    return sum;
}

}  // namespace engine::testing
