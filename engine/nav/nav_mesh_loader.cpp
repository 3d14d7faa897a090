/*
 * Gets a live mesh from the cache file when that works and from a fresh build otherwise. One key,
 * computed from geometry and settings, names the file, is compared when it is read and is stored
 * when it is written. Trouble with the cache costs a rebuild and a warning, while a failed build
 * returns null.
 */
#include "engine/nav/nav_mesh_loader.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/recast_build.h"

namespace engine::nav_detail {
namespace {

std::string Quoted(const std::string& scene) {
    return "'" + (scene.empty() ? std::string("untitled") : scene) + "'";
}

}  // namespace

std::unique_ptr<DetourMesh> LoadNavMesh(const NavGeometry& geometry,
                                        const NavBuildSettings& settings,
                                        const std::string& profileDir, const std::string& scene,
                                        NavBuildStats& stats) {
    const uint64_t key = NavCacheKey(geometry, settings);
    std::filesystem::path file;
    // Without a profile directory `file` stays empty, which also turns off the write at the end.
    if (!profileDir.empty()) {
        file = NavCacheFile(profileDir, scene, key);
        std::string problem;
        std::optional<NavMeshBlob> cached = ReadNavCache(file, key, problem);
        std::unique_ptr<DetourMesh> mesh;
        // Shares the problem string with the read, so a refusal here can be reported by the same
        // branch below.
        if (cached) mesh = DetourMesh::Create(*cached, settings, &problem);
        if (mesh) {
            ++stats.cacheLoads;
            Log::Info("Navigation mesh of " + Quoted(scene) + " read from " + file.string());
            return mesh;
        }
        // ReadNavCache leaves the string empty when there is no file, so a first build gives no
        // warning.
        if (!problem.empty()) {
            ++stats.cacheRejects;
            Log::Warning("Navigation cache " + file.string() + " is unusable (" + problem +
                         "); building the mesh again");
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    }

    std::string error;
    std::optional<NavMeshBlob> blob = BuildNavMeshBlob(geometry, settings, &error);
    if (!blob) {
        Log::Error("Navigation mesh of " + Quoted(scene) + " cannot be built: " + error);
        return nullptr;
    }
    ++stats.builds;
    std::unique_ptr<DetourMesh> mesh = DetourMesh::Create(*blob, settings, &error);
    if (!mesh) {
        Log::Error("Navigation mesh of " + Quoted(scene) +
                   " was built but Detour refused it: " + error);
        return nullptr;
    }
    Log::Info("Navigation mesh of " + Quoted(scene) +
              " built: " + std::to_string(mesh->polygonCount()) + " polygons");
    // Reached only after Detour has accepted the data, so a refused build is not cached. A failed
    // write still returns the mesh.
    if (!file.empty()) {
        std::string problem;
        if (!WriteNavCache(file, key, *blob, problem))
            Log::Warning("Navigation cache not written: " + problem);
    }
    return mesh;
}

}  // namespace engine::nav_detail
