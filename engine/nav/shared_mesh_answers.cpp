/*
 * Keeps the latest answers of two Detour queries, so that agents asking with identical arguments
 * share one computation. Each query looks through its own small set of slots and, on a miss, runs
 * the query and overwrites the slots in turn. MoveCorridorTarget uses the shared walk to move a
 * corridor's end, and leaves the work to the corridor where the shared result might not match.
 * Kept answers hold only for an unchanged mesh; Forget empties them.
 */
#include "engine/nav/shared_mesh_answers.h"

#include <algorithm>
#include <cstring>

#include <DetourCommon.h>

namespace engine::nav_detail {
namespace {

// Compares bits, not values: 0.0 and -0.0 count as different, which costs at most a repeated
// query, and a NaN can match itself.
bool SameBits(const float* a, const float* b) {
    return std::memcmp(a, b, 3 * sizeof(float)) == 0;
}

}  // namespace

const SharedMeshAnswers::Walk& SharedMeshAnswers::MoveAlongSurface(dtPolyRef start,
                                                                   const float* from,
                                                                   const float* to,
                                                                   const dtQueryFilter& filter) {
    const unsigned short include = filter.getIncludeFlags();
    const unsigned short exclude = filter.getExcludeFlags();
    // The flags are compared besides the filter's address because the same filter object may have
    // been changed since.
    for (const WalkAnswer& a : walks_)
        if (a.used && a.start == start && a.filter == &filter && a.include == include &&
            a.exclude == exclude && SameBits(a.from, from) && SameBits(a.to, to))
            return a.walk;
    // The oldest slot is reused, so the returned reference holds its answer only until four more
    // misses have come.
    WalkAnswer& a = walks_[nextWalk_];
    nextWalk_ = (nextWalk_ + 1) % kKept;
    a.used = true;
    a.start = start;
    dtVcopy(a.from, from);
    dtVcopy(a.to, to);
    a.filter = &filter;
    a.include = include;
    a.exclude = exclude;
    a.walk.visitedCount = 0;
    // A failed status is kept like any other answer, so callers must check it before using the
    // result.
    a.walk.status =
        query_.moveAlongSurface(start, from, to, &filter, a.walk.result, a.walk.visited.data(),
                                &a.walk.visitedCount, kMaxVisited);
    return a.walk;
}

bool SharedMeshAnswers::ClosestPointOnPolyBoundary(dtPolyRef poly, const float* point,
                                                   float* closest) {
    for (const BoundaryAnswer& a : boundaries_)
        if (a.used && a.poly == poly && SameBits(a.point, point)) {
            // On failure, whether kept or fresh, `closest` is left untouched.
            if (a.found) dtVcopy(closest, a.closest);
            return a.found;
        }
    BoundaryAnswer& a = boundaries_[nextBoundary_];
    nextBoundary_ = (nextBoundary_ + 1) % kKept;
    a.used = true;
    a.poly = poly;
    dtVcopy(a.point, point);
    a.found = dtStatusSucceed(query_.closestPointOnPolyBoundary(poly, point, a.closest));
    if (a.found) dtVcopy(closest, a.closest);
    return a.found;
}

void SharedMeshAnswers::Forget() {
    // Clearing the flags is enough, since lookups skip unused slots.
    for (WalkAnswer& a : walks_) a.used = false;
    for (BoundaryAnswer& a : boundaries_) a.used = false;
}

bool MoveCorridorTarget(dtPathCorridor& corridor, const float* to, const dtQueryFilter& filter,
                        dtNavMeshQuery& query, SharedMeshAnswers& answers, int maxPath,
                        dtPolyRef* scratch) {
    const int count = corridor.getPathCount();
    // An empty path has no last polygon to start the walk from.
    if (count <= 0) return corridor.moveTargetPosition(to, &query, &filter);
    const SharedMeshAnswers::Walk& walk =
        answers.MoveAlongSurface(corridor.getLastPoly(), corridor.getTarget(), to, filter);
    if (!dtStatusSucceed(walk.status)) return false;
    // Where the merge could be cut short by the corridor's room, the corridor's own size
    // decides: it walks again itself.
    if (count + walk.visitedCount > maxPath)
        return corridor.moveTargetPosition(to, &query, &filter);
    const dtPolyRef* path = corridor.getPath();
    // The merge edits its array in place and the corridor's path is read-only, so it works on a
    // copy.
    std::copy(path, path + count, scratch);
    // An end that stayed on the last polygon, found nowhere else in the path, leaves the path
    // as it is: the merge would keep everything up to that polygon and add nothing.
    const bool stayed = walk.visitedCount == 1 && walk.visited[0] == path[count - 1] &&
                        std::find(path, path + count - 1, path[count - 1]) == path + count - 1;
    // For example, path A, B, C with a walk over C, D becomes A, B, C, D.
    const int merged = stayed ? count
                              : dtMergeCorridorEndMoved(scratch, count, maxPath,
                                                        walk.visited.data(), walk.visitedCount);
    corridor.setCorridor(walk.result, scratch, merged);
    return true;
}

}  // namespace engine::nav_detail
