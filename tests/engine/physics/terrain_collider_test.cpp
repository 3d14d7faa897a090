/*
 * Tests a terrain collider made from a grid of height samples: the heights it reports, the rays
 * that land on it, the grids it refuses and the navigation mesh built over it. The first three
 * tests share one 3 x 3 grid, placed where each asks; the last sets its own larger slope.
 * LocalHeightAt is first checked against fixed numbers, then serves the ray and navigation tests
 * as their reference.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/nav/navigation.h"
#include "engine/physics/terrain_collider.h"
#include "physics_fixture.h"

namespace engine::testing {
namespace {

class TerrainTest : public PhysicsTest {
protected:
    // 3 x 3 samples, 2 apart: a slope rising along x, with a bump in the middle.
    TerrainCollider& AddTerrain(const Vector3& position) {
        SceneObject& o = engine.CreateObject("Terrain");
        o.transform().SetPosition(position);
        auto* terrain = o.AddComponent<TerrainCollider>();
        // Heights run along x first, then z, so index 4, the 3, is the sample at (2, 2). EXPECT,
        // since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(terrain->SetGrid(3, 3, 2.0f, {0, 1, 2, 0, 3, 2, 0, 1, 2}));
        return *terrain;
    }
};

// The values at (0.5, 0.5) and (1.5, 1.5) pin the cell's diagonal, from (2, 0) to (0, 2): the near
// triangle gives 0.25 * 1 + 0.25 * 0 = 0.25, where a bilinear blend would give 0.375, and the far
// one 3 - 0.25 * 3 - 0.25 * 2 = 1.75.
TEST_F(TerrainTest, HeightsAreInterpolatedOverTheCellTrianglesAndMissingOutsideTheGrid) {
    TerrainCollider& terrain = AddTerrain({0, 0, 0});
    struct Case {
        float x, z;
        std::optional<float> height;
    } cases[] = {
        {0, 0, 0.0f},
        {4, 0, 2.0f},
        {2, 2, 3.0f},
        {4, 4, 2.0f},
        {1, 0, 0.5f},
        {0.5f, 0.5f, 0.25f},
        {1.5f, 1.5f, 1.75f},
        {-0.1f, 0, std::nullopt},
        {4.1f, 2, std::nullopt},
        {2, 4.1f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        const std::optional<float> h = terrain.LocalHeightAt(c.x, c.z);
        ASSERT_EQ(h.has_value(), c.height.has_value());
        if (h) {
            EXPECT_NEAR(*h, *c.height, 1e-5f);
        }
    }
}

TEST_F(TerrainTest, RaysFromAboveLandOnTheSurfaceWhereverTheObjectStands) {
    TerrainCollider& terrain = AddTerrain({10, -1, 20});
    for (const auto& [x, z] : {std::pair{0.5f, 0.5f}, {1.5f, 1.5f}, {3.0f, 1.0f}, {2.0f, 3.5f}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({10 + x, 50, 20 + z}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.collider.get(), &terrain);
        // Local heights leave out the object's own y of -1: at (0.5, 0.5) the ray must land at
        // -0.75.
        EXPECT_NEAR(hit.point.y, -1 + *terrain.LocalHeightAt(x, z), 1e-3f);
        EXPECT_GT(hit.normal.y, 0.0f);
    }
}

TEST_F(TerrainTest, ABadGridIsRefusedByNameAndTheOldGridStays) {
    TerrainCollider& terrain = AddTerrain({0, 0, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int columns, rows;
        float cellSize;
        std::vector<float> heights;
        const char* problem;
    } cases[] = {
        {1, 3, 1.0f, {0, 0, 0}, "smaller than 2 x 2"},
        {2, 2, 0.0f, {0, 0, 0, 0}, "cell size must be positive"},
        {2, 2, 1.0f, {0, 0, 0}, "has 3 heights, the grid needs 4"},
        {2, 2, 1.0f, {0, nan, 0, 0}, "height 1 is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        LogCapture log;
        EXPECT_FALSE(terrain.SetGrid(c.columns, c.rows, c.cellSize, c.heights));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.problem));
        EXPECT_TRUE(log.Contains("heights"));
        EXPECT_EQ(terrain.columns(), 3);
        // With the old heights but a cell size of 1, this point would be the far corner, 2 high.
        EXPECT_NEAR(*terrain.LocalHeightAt(2, 2), 3.0f, 1e-5f);
    }
}

TEST_F(TerrainTest, TheNavigationMeshWalksOnIt) {
    SceneObject& o = engine.CreateObject("Terrain");
    auto* terrain = o.AddComponent<TerrainCollider>();
    // A gentle 20 x 20 slope.
    std::vector<float> heights;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) heights.push_back(0.1f * static_cast<float>(c));
    ASSERT_TRUE(terrain->SetGrid(11, 11, 2.0f, heights));
    Navigation& nav = engine.System<Navigation>();
    ASSERT_TRUE(nav.Build());
    NavMeshHit hit;
    // The slope is 0.5 high at x = 10, so the query starts 4.5 above it.
    ASSERT_TRUE(nav.SamplePosition({10, 5, 10}, hit, 6.0f, kAllNavAreas));
    EXPECT_NEAR(hit.position.x, 10.0f, 0.5f);
    EXPECT_NEAR(hit.position.y, *terrain->LocalHeightAt(hit.position.x, hit.position.z), 0.3f);
}

}  // namespace
}  // namespace engine::testing
