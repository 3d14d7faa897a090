/*
 * Moves the start of a path corridor within its first polygon by rebuilding the corridor around
 * the same path and target, and refuses before touching anything when that polygon recurs or the
 * point is not well inside it.
 */
#include "engine/nav/corridor_start.h"

#include <algorithm>

#include <DetourCommon.h>
#include <DetourStatus.h>

namespace engine::nav_detail {

bool MoveCorridorStartWithin(dtPathCorridor& corridor, const float* point,
                             const dtNavMeshQuery& query, LonePolygons& polygons,
                             dtPolyRef* scratch) {
    const int count = corridor.getPathCount();
    if (count <= 0) return false;
    const dtPolyRef* path = corridor.getPath();
    const dtPolyRef first = path[0];
    // The merge keeps the walk's polygon where the path holds it last.
    if (std::find(path + 1, path + count, first) != path + count) return false;
    bool flat = false;
    float height = 0.0f;
    if (!polygons.WellInside(first, point, &flat, &height)) return false;
    float pos[3] = {point[0], corridor.getPos()[1], point[2]};
    if (flat)
        pos[1] = height;
    else
        query.getPolyHeight(first, point, &pos[1]);
    float target[3];
    dtVcopy(target, corridor.getTarget());
    // reset() cuts the path to one polygon and makes the target equal to the position, so both are
    // copied out beforehand.
    std::copy(path, path + count, scratch);
    corridor.reset(first, pos);
    corridor.setCorridor(target, scratch, count);
    return true;
}

}  // namespace engine::nav_detail
