#pragma once
// What a navigation mesh is built for: the agent it must fit and the voxel grid that
// samples the level. Everything here changes the mesh, so all of it enters the cache key.

#include <string>

namespace engine {

struct NavBuildSettings {
    float agentRadius = 0.6f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;   // highest step walked up or down
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.2f;        // horizontal voxel size: a third of the radius keeps doorways
    float cellHeight = 0.1f;
    float minRegionArea = 2.0f;  // square units; smaller separate patches are dropped
    int tileSize = 128;          // voxels per tile side; large levels become many tiles

    // Empty when the settings can be built with; otherwise names the first bad field.
    std::string Problem() const;

    bool operator==(const NavBuildSettings&) const = default;
};

}  // namespace engine
