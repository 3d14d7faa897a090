#pragma once
// Built meshes kept on disk under <profile>/navcache/<scene>-<key>.bin, so that loading a
// scene again reads its mesh instead of building it. The key is a hash of the geometry, the
// settings and the data format: any change makes a new file. A file is trusted only when
// its header, key, sizes and checksum all agree; anything else is reported as unusable.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_blob.h"

namespace engine {

uint64_t NavCacheKey(const NavGeometry& geometry, const NavBuildSettings& settings);

// Characters a file name should not carry are replaced; an empty scene name is "untitled".
std::filesystem::path NavCacheFile(const std::filesystem::path& profileDir,
                                   const std::string& scene, uint64_t key);

// Empty with `problem` empty when there is no such file, with `problem` saying why when the
// file exists but cannot be used.
std::optional<NavMeshBlob> ReadNavCache(const std::filesystem::path& file, uint64_t key,
                                        std::string& problem);

// Writes through a temporary file and a rename, so a crash never leaves half a file under the
// real name; removes the scene's files of other keys. False and `problem` on failure.
bool WriteNavCache(const std::filesystem::path& file, uint64_t key, const NavMeshBlob& blob,
                   std::string& problem);

}  // namespace engine
