#pragma once
// Queries of the current engine's navigation mesh. Points meant to be on the mesh (a path's
// source and target, a ray's source) are looked for in a box of twice the agent radius
// across (at least 1) and an agent height (at least 1) above and below them.

#include "engine/nav/nav_types.h"
#include "engine/nav/navigation.h"

namespace engine {

class NavMesh {
public:
    static constexpr int AllAreas = kAllNavAreas;

    // The mesh point nearest `source` within maxDistance (a sphere), in hit. False, with hit
    // cleared, when there is none.
    static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance,
                               int areaMask);
    // Complete or partial (ends at the reachable point nearest the target): true. Invalid
    // (no mesh near the source or the target): false and no corners.
    static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask,
                              NavMeshPath& path);
    // Walks the mesh surface in a straight line; true when an edge of the mesh stops it
    // before the target, with where and the edge's normal in hit (a source off the mesh is
    // stopped at once). False when the target is reached.
    static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit,
                        int areaMask);

    static int AddGeometryProvider(NavGeometryProvider provider);
    static void RemoveGeometryProvider(int id);
    static bool Build();
};

}  // namespace engine
