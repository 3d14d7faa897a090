#pragma once
// Answers of the mesh queries many agents ask with the same arguments. A chase sets every
// pursuer's destination to the same moving point each frame, and the corridors all end at
// that point of the same polygon: each one's end walks the same way over the surface, and
// each one's remaining length is measured from the same point of the same polygon. Both
// queries depend only on the mesh (which never changes under a crowd) and their arguments,
// so an answer kept from the last agent that asked is the answer, to the bit.
// Internal to engine/nav.

#include <array>
#include <cstddef>

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

namespace engine::nav_detail {

class SharedMeshAnswers {
public:
    // As many polygons as a corridor's own end move keeps of a walk.
    static constexpr int kMaxVisited = 16;
    struct Walk {
        dtStatus status = 0;
        float result[3] = {};
        int visitedCount = 0;
        std::array<dtPolyRef, kMaxVisited> visited{};
    };

    explicit SharedMeshAnswers(const dtNavMeshQuery& query) : query_(query) {}

    // dtNavMeshQuery::moveAlongSurface from `from` on polygon `start` towards `to`.
    const Walk& MoveAlongSurface(dtPolyRef start, const float* from, const float* to,
                                 const dtQueryFilter& filter);
    // dtNavMeshQuery::closestPointOnPolyBoundary; false when the query fails.
    bool ClosestPointOnPolyBoundary(dtPolyRef poly, const float* point, float* closest);
    // Drops every kept answer.
    void Forget();

private:
    // A few of each, for the few distinct ends a frame's agents head for.
    static constexpr size_t kKept = 4;
    struct WalkAnswer {
        bool used = false;
        dtPolyRef start = 0;
        float from[3] = {};
        float to[3] = {};
        const dtQueryFilter* filter = nullptr;
        unsigned short include = 0;
        unsigned short exclude = 0;
        Walk walk;
    };
    struct BoundaryAnswer {
        bool used = false;
        bool found = false;
        dtPolyRef poly = 0;
        float point[3] = {};
        float closest[3] = {};
    };

    const dtNavMeshQuery& query_;
    std::array<WalkAnswer, kKept> walks_{};
    std::array<BoundaryAnswer, kKept> boundaries_{};
    size_t nextWalk_ = 0;
    size_t nextBoundary_ = 0;
};

// Does what dtPathCorridor::moveTargetPosition does (the end walks over the surface towards
// `to` and the polygons it crossed are merged into the path), with the walk taken from
// `answers`. `scratch` holds at least `maxPath` polygons, and the corridor at least as many.
bool MoveCorridorTarget(dtPathCorridor& corridor, const float* to, const dtQueryFilter& filter,
                        dtNavMeshQuery& query, SharedMeshAnswers& answers, int maxPath,
                        dtPolyRef* scratch);

}  // namespace engine::nav_detail
