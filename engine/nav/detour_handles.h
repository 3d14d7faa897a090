#pragma once
// Owning handles for Recast/Detour objects, freed with the library's own functions.
// Internal to engine/nav and its benchmarks: game code never sees a Detour type.

#include <memory>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::nav_detail {

template <class T, void (*Free)(T*)>
struct LibraryDeleter {
    void operator()(T* p) const { Free(p); }
};

using NavMeshPtr = std::unique_ptr<dtNavMesh, LibraryDeleter<dtNavMesh, dtFreeNavMesh>>;
using NavMeshQueryPtr =
    std::unique_ptr<dtNavMeshQuery, LibraryDeleter<dtNavMeshQuery, dtFreeNavMeshQuery>>;
using CrowdPtr = std::unique_ptr<dtCrowd, LibraryDeleter<dtCrowd, dtFreeCrowd>>;

}  // namespace engine::nav_detail
