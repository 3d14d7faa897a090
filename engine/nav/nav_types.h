#pragma once
// Plain results of navigation queries, shared by the mesh queries and the agents.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Area masks select polygons by area bit. Everything walkable is area 0 today; a mask
// without bit 0 therefore finds nothing.
inline constexpr int kAllNavAreas = -1;
inline constexpr int kWalkableNavArea = 0;

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0.0f;
    int mask = 0;  // area bit of the polygon found
    bool hit = false;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    // From the source's point on the mesh to the target's (or, for a partial path, to the
    // reachable point nearest the target); empty when invalid.
    std::vector<Vector3> corners;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::Invalid;
    }
};

// How carefully an agent steers around others; costlier levels sample more velocities.
enum class ObstacleAvoidanceType { None, Low, Medium, Good, High };

}  // namespace engine
