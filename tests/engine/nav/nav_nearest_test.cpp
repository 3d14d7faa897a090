// The nearest polygon to a point is first looked for in a narrow box around it and only
// then in the box asked for. Whatever the point, the answer must be the one Detour gives
// for the asked box itself, to the bit: on polygon corners and shared edges (where several
// polygons tie), on the ramp, beside and above the platform, off the mesh.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/detour_mesh.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation.h"
#include "nav_test_level.h"

namespace engine {
namespace {

using nav_detail::DetourMesh;
using testing::BuildTestLevel;

// The corners and edge midpoints of every polygon, each also nudged a hair each way.
std::vector<Vector3> PolygonPoints(const dtNavMesh& mesh) {
    std::vector<Vector3> points;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* a = &tile->verts[poly.verts[v] * 3];
                const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
                const Vector3 corner(a[0], a[1], a[2]);
                const Vector3 middle((a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f,
                                     (a[2] + b[2]) * 0.5f);
                for (const Vector3& at : {corner, middle})
                    for (const Vector3& nudge :
                         {Vector3(0, 0, 0), Vector3(1e-5f, 0, -1e-5f), Vector3(-1e-5f, 0, 1e-5f)})
                        points.push_back(at + nudge);
            }
        }
    }
    return points;
}

TEST(NavNearestTest, TheNarrowSearchFirstNeverChangesTheAnswer) {
    Log::SetStderr(false);
    Engine engine;
    BuildTestLevel(engine);
    ASSERT_TRUE(engine.System<Navigation>().Build());
    DetourMesh& mesh = *engine.System<Navigation>().detourMesh();
    const dtQueryFilter& filter = mesh.Filter(NavMesh::AllAreas);

    std::vector<Vector3> points = PolygonPoints(mesh.mesh());
    ASSERT_GT(points.size(), 30u);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-12.0f, 33.0f), y(-1.0f, 3.5f), z(-12.0f, 12.0f);
    for (int i = 0; i < 3000; ++i) points.emplace_back(x(random), y(random), z(random));

    // Heights above and below each point: on it, within climb, just beyond, far above.
    const float lifts[] = {0.0f, 0.2f, -0.2f, 0.45f, 0.9f, 1.6f};
    const Vector3 boxes[] = {
        mesh.projectionExtents(), {2, 2, 2}, {0.5f, 1, 0.5f}, {0.04f, 1, 0.04f}};
    int standing = 0;
    for (const Vector3& box : boxes)
        for (const Vector3& p : points)
            for (const float lift : lifts) {
                // Each point is new to the mesh's kept answers, so it is searched for.
                const Vector3 at = p + Vector3(0, lift, 0);
                const float center[3] = {at.x, at.y, at.z};
                const float extents[3] = {box.x, box.y, box.z};
                dtPolyRef expectedRef = 0;
                float expected[3] = {};
                bool over = false;
                mesh.query().findNearestPoly(center, extents, &filter, &expectedRef, expected,
                                             &over);
                standing += over;
                Vector3 onMesh;
                const dtPolyRef ref = mesh.Nearest(at, box, filter, onMesh);
                SCOPED_TRACE(::testing::Message()
                             << "point " << at.x << ", " << at.y << ", " << at.z << " in " << box.x
                             << ", " << box.y << ", " << box.z);
                ASSERT_EQ(ref, expectedRef);
                if (!ref) continue;
                const Vector3 want(expected[0], expected[1], expected[2]);
                ASSERT_EQ(std::memcmp(&onMesh, &want, sizeof(Vector3)), 0);
            }
    EXPECT_GT(standing, 1000) << "most points lie over the mesh";
    Log::SetStderr(true);
}

}  // namespace
}  // namespace engine
