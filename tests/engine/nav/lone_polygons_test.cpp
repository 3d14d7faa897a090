// A nearest-point answer taken from the polygon a point stands on stands in for Detour's
// search, so whenever it answers it must answer what the search does, to the bit, whichever
// polygon it was told the point stands on.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/log.h"
#include "engine/nav/detour_mesh.h"
#include "engine/nav/lone_polygons.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation.h"
#include "nav_test_level.h"

namespace engine {
namespace {

using nav_detail::LonePolygons;

// The test level with a walkable deck over part of the south floor: the deck's ground and
// the floor's under it cover each other.
constexpr Vector3 kDeckCenter{-6, 2.6f, -6};
constexpr Vector3 kDeckSize{5, 0.2f, 5};

class LonePolygonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        testing::BuildTestLevel(engine);
        testing::AddBox(engine, "Deck", kDeckCenter, kDeckSize);
        ASSERT_TRUE(NavMesh::Build());
        mesh = engine.System<Navigation>().detourMesh();
        ASSERT_NE(mesh, nullptr);
    }
    void TearDown() override { Log::SetStderr(true); }

    const dtQueryFilter& Filter() { return mesh->Filter(kAllNavAreas); }

    // Polygons whose box meets the box of half size `half` around `p`.
    std::vector<dtPolyRef> Around(const float* p, const float* half) {
        std::vector<dtPolyRef> refs(64);
        int count = 0;
        mesh->query().queryPolygons(p, half, &Filter(), refs.data(), &count, 64);
        refs.resize(static_cast<size_t>(count));
        return refs;
    }

    Engine engine;
    nav_detail::DetourMesh* mesh = nullptr;
};

TEST_F(LonePolygonsTest, AnswersAreTheSearchsWhicheverPolygonIsNamed) {
    LonePolygons lone(mesh->mesh(), mesh->query());
    const Vector3 e = mesh->projectionExtents();
    const float extents[3] = {e.x, e.y, e.z};
    // Heights over the ground and the deck, within and beyond climb, and below it.
    const float heights[] = {0.0f, 0.05f, 0.3f, -0.2f, 1.2f, 2.7f, 2.75f, 3.4f};
    int asked = 0, answered = 0, refusedStanding = 0;
    auto check = [&](const float* p) {
        dtPolyRef want = 0;
        float wantAt[3] = {};
        ASSERT_TRUE(
            dtStatusSucceed(mesh->query().findNearestPoly(p, extents, &Filter(), &want, wantAt)));
        const float wide[3] = {3, 5, 3};
        for (const dtPolyRef named : Around(p, wide)) {
            ++asked;
            float got[3] = {};
            if (!lone.NearestIs(named, p, extents, Filter(), got)) {
                if (named == want) ++refusedStanding;
                continue;
            }
            ++answered;
            EXPECT_EQ(named, want) << p[0] << " " << p[1] << " " << p[2];
            EXPECT_EQ(std::memcmp(got, wantAt, sizeof got), 0)
                << p[0] << " " << p[1] << " " << p[2];
        }
    };
    for (float x = -11.0f; x <= 32.0f; x += 0.53f)
        for (float z = -11.0f; z <= 11.0f; z += 0.47f)
            for (const float h : heights) {
                const float y = (x > 10 && x < 14    ? (x - 10) * 0.375f
                                 : x >= 14 && x < 20 ? 1.5f
                                                     : 0.0f);
                const float p[3] = {x, y + h, z};
                check(p);
            }
    // Every vertex of every polygon: on edges and corners ties are the search's to break.
    const dtNavMesh& nav = mesh->mesh();
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav.getTile(t);
        if (!tile || !tile->header) continue;
        for (int v = 0; v < tile->header->vertCount; ++v) check(&tile->verts[v * 3]);
    }
    EXPECT_GT(asked, 10000);
    // Points standing on the floor are answered from their own polygon, bar those near an
    // edge; those above or below it, or beside the mesh, are left to the search.
    EXPECT_GT(answered, 3000);
    EXPECT_GT(refusedStanding, 0);
}

TEST_F(LonePolygonsTest, GroundCoveredFromAboveOrBelowIsNeverAlone) {
    LonePolygons lone(mesh->mesh(), mesh->query());
    struct Case {
        const char* where;
        Vector3 point;
        bool alone;
    };
    const Case cases[] = {
        {"deck", {kDeckCenter.x, kDeckCenter.y + 0.1f, kDeckCenter.z}, false},
        {"floor under the deck", {kDeckCenter.x, 0.0f, kDeckCenter.z}, false},
        {"floor far from the deck", {6.5f, 0.0f, 7.0f}, true},
        {"platform", testing::kPlatform, true},
        {"island", testing::kIsland, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const float p[3] = {c.point.x, c.point.y, c.point.z};
        const float near[3] = {0.1f, 0.5f, 0.1f};
        dtPolyRef ref = 0;
        float at[3];
        ASSERT_TRUE(dtStatusSucceed(mesh->query().findNearestPoly(p, near, &Filter(), &ref, at)));
        ASSERT_NE(ref, 0u);
        EXPECT_EQ(lone.Alone(ref), c.alone);
        // Asked twice, the kept finding is the same.
        EXPECT_EQ(lone.Alone(ref), c.alone);
    }
}

TEST_F(LonePolygonsTest, NamingAPolygonNeverChangesTheMeshsAnswer) {
    const Vector3 e = mesh->projectionExtents();
    const Vector3 points[] = {testing::kSouth,
                              testing::kNorth,
                              testing::kPlatform,
                              {7.999f, 0.0f, 0.5f},
                              {kDeckCenter.x, 2.7f, kDeckCenter.z},
                              {kDeckCenter.x, 0.0f, kDeckCenter.z}};
    for (const Vector3& p : points) {
        const float c[3] = {p.x, p.y, p.z};
        const float wide[3] = {3, 5, 3};
        int i = 0;
        for (const dtPolyRef named : Around(c, wide)) {
            // A box of its own for each question, so that no kept answer gives it.
            const float grow = 1.0f + 0.001f * static_cast<float>(++i);
            const Vector3 box = e * grow;
            const float half[3] = {box.x, box.y, box.z};
            dtPolyRef want = 0;
            float wantAt[3];
            mesh->query().findNearestPoly(c, half, &Filter(), &want, wantAt);
            Vector3 got;
            EXPECT_EQ(mesh->Nearest(p, box, Filter(), got, named), want);
            EXPECT_EQ(std::memcmp(&got.x, wantAt, sizeof wantAt), 0);
        }
    }
}

}  // namespace
}  // namespace engine
