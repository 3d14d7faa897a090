#pragma once
// A corridor's start moved to a point inside its first polygon, without the surface walk.
// dtPathCorridor::movePosition walks from the corridor's position towards the point; when
// the point lies inside the first polygon the walk ends there at once, having crossed that
// polygon alone, the merge keeps the path as it is (when the polygon is nowhere else in
// it), and the position becomes the point at the surface's height. A body that moved a
// little within its polygon, as most do every frame, needs no more than that.
// Internal to engine/nav.

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include "engine/nav/lone_polygons.h"

namespace engine::nav_detail {

// Does what corridor.movePosition(point) does, returning true, when `point` is well inside
// the corridor's first polygon; false, with nothing changed, when the walk must decide.
// `scratch` holds at least the corridor's path.
bool MoveCorridorStartWithin(dtPathCorridor& corridor, const float* point,
                             const dtNavMeshQuery& query, LonePolygons& polygons,
                             dtPolyRef* scratch);

}  // namespace engine::nav_detail
