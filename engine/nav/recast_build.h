#pragma once
// Turns level triangles into navigation mesh tiles with Recast.

#include <optional>
#include <string>

#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_blob.h"

namespace engine {

// Every tile with a walkable polygon; a level without floor gives a blob without tiles.
// Empty (and *error set) when the level cannot be built with these settings.
std::optional<NavMeshBlob> BuildNavMeshBlob(const NavGeometry& geometry,
                                            const NavBuildSettings& settings, std::string* error);

}  // namespace engine
