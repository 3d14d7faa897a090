#pragma once
// From level geometry to a live mesh: read from the cache when a good file is there,
// otherwise built with Recast and written to the cache. Internal to engine/nav.

#include <memory>
#include <string>

#include "engine/nav/detour_mesh.h"
#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/navigation.h"

namespace engine::nav_detail {

// `profileDir` empty: no cache. Null, with the reason logged, when no mesh can be made.
std::unique_ptr<DetourMesh> LoadNavMesh(const NavGeometry& geometry,
                                        const NavBuildSettings& settings,
                                        const std::string& profileDir, const std::string& scene,
                                        NavBuildStats& stats);

}  // namespace engine::nav_detail
