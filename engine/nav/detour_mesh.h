#pragma once
// A live Detour navigation mesh with a query object, answering in engine types. Internal to
// engine/nav and its benchmarks (it exposes Detour types); queries reuse buffers and the
// query's node pool, so one mesh serves one thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/detour_handles.h"
#include "engine/nav/lone_polygons.h"
#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_mesh_blob.h"
#include "engine/nav/nav_types.h"

namespace engine::nav_detail {

class DetourMesh {
public:
    // Empty, with *error saying why, when Detour refuses the layout or a tile.
    static std::unique_ptr<DetourMesh> Create(const NavMeshBlob& blob,
                                              const NavBuildSettings& settings, std::string* error);

    dtNavMesh& mesh() { return *mesh_; }
    const dtNavMesh& mesh() const { return *mesh_; }
    dtNavMeshQuery& query() { return *query_; }
    LonePolygons& lonePolygons() { return *lone_; }
    // Selects polygons whose area bit is in the mask.
    const dtQueryFilter& Filter(int areaMask);
    int polygonCount() const { return polygonCount_; }

    // Half size of the box that points are looked for in when they are meant to be on the
    // mesh: an agent's position or target may stand up to an agent height above it.
    Vector3 projectionExtents() const { return projection_; }
    // The polygon nearest `point` inside the box, with the point on it; 0 when none. Recent
    // answers are kept: agents chasing one target all ask for the same point in a frame,
    // and a body that stood still asks for its own point again.
    // `hint`, when not 0, is the polygon the point is expected to stand on (an agent's own):
    // where that polygon settles the question the mesh is not searched. The answer is the
    // same with or without it.
    dtPolyRef Nearest(const Vector3& point, const Vector3& halfExtents, const dtQueryFilter& filter,
                      Vector3& onMesh, dtPolyRef hint = 0);

    bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask);
    bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask,
                       NavMeshPath& path);
    bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask);

    static constexpr int kMaxPathPolygons = 2048;
    static constexpr int kMaxCorners = 256;
    static constexpr int kSearchNodes = 8192;

private:
    // One kept answer, keyed by the exact bits of the question. The mesh never changes once
    // made, so an answer stays right for as long as the mesh lives.
    struct NearestAnswer {
        std::array<uint32_t, 6> key{};  // point, then half extents
        unsigned short include = 0;
        unsigned short exclude = 0;
        bool used = false;
        dtPolyRef ref = 0;
        Vector3 onMesh;
    };
    static constexpr size_t kNearestAnswers = 128;  // a power of two

    DetourMesh() = default;
    dtPolyRef SearchNearest(const float* center, const float* extents, const dtQueryFilter& filter,
                            Vector3& onMesh, dtPolyRef hint);

    NavMeshPtr mesh_;
    NavMeshQueryPtr query_;
    std::unique_ptr<LonePolygons> lone_;
    dtQueryFilter filter_;
    Vector3 projection_;
    int polygonCount_ = 0;
    std::vector<dtPolyRef> polys_ = std::vector<dtPolyRef>(kMaxPathPolygons);
    std::vector<float> corners_ = std::vector<float>(kMaxCorners * 3);
    std::vector<NearestAnswer> nearest_ = std::vector<NearestAnswer>(kNearestAnswers);
};

inline Vector3 ToVector(const float* p) {
    return {p[0], p[1], p[2]};
}

}  // namespace engine::nav_detail
