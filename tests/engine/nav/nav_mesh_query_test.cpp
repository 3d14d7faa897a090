#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "nav_test_level.h"

namespace engine {
namespace {

using testing::BuildTestLevel;
using testing::kIsland;
using testing::kNorth;
using testing::kPlatform;
using testing::kSouth;

class NavMeshQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        BuildTestLevel(engine);
        ASSERT_TRUE(NavMesh::Build());
    }
    void TearDown() override { Log::SetStderr(true); }

    Engine engine;
};

TEST_F(NavMeshQueryTest, SamplePositionFindsTheNearestMeshPointWithinTheDistance) {
    struct Case {
        const char* what;
        Vector3 source;
        float maxDistance;
        int mask;
        bool found;
        Vector3 expected;
    };
    const Case cases[] = {
        {"on the floor", {1, 0, -3}, 0.5f, NavMesh::AllAreas, true, {1, 0, -3}},
        {"above the floor", {1, 1.2f, -3}, 1.5f, NavMesh::AllAreas, true, {1, 0, -3}},
        {"too far above", {1, 1.2f, -3}, 1.0f, NavMesh::AllAreas, false, {}},
        {"on the platform", {16, 2, 0}, 1.0f, NavMesh::AllAreas, true, kPlatform},
        {"inside the wall", {-2, 0, 0}, 0.3f, NavMesh::AllAreas, false, {}},
        {"mask without walkable", {1, 0, -3}, 0.5f, 1 << 3, false, {}},
        {"negative distance", {1, 0, -3}, -1.0f, NavMesh::AllAreas, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        hit.hit = !c.found;  // must be overwritten either way
        EXPECT_EQ(NavMesh::SamplePosition(c.source, hit, c.maxDistance, c.mask), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) continue;
        // The mesh lies within a voxel of the level; x and z are kept exactly when above it.
        EXPECT_NEAR(hit.position.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(hit.position.z, c.expected.z, 1e-4f);
        EXPECT_NEAR(hit.position.y, c.expected.y, 0.15f);
        EXPECT_NEAR(hit.distance, Vector3::Distance(c.source, hit.position), 1e-5f);
        EXPECT_EQ(hit.mask, 1);
    }
}

// Answers are kept for points asked again; each must still be the answer to its own
// question, whatever was asked in between.
TEST_F(NavMeshQueryTest, RepeatedQuestionsGetTheirOwnAnswers) {
    const Vector3 floor(1, 0, -3);
    struct Case {
        const char* what;
        Vector3 source;
        float maxDistance;
        int mask;
        bool found;
    };
    const Case cases[] = {
        {"on the floor", floor, 0.5f, NavMesh::AllAreas, true},
        {"the same point with a mask without walkable", floor, 0.5f, 1 << 3, false},
        {"and with every area again", floor, 0.5f, NavMesh::AllAreas, true},
        {"the same point with no reach at all", {1, 1.2f, -3}, 0.0f, NavMesh::AllAreas, false},
        {"the point above with reach", {1, 1.2f, -3}, 1.5f, NavMesh::AllAreas, true},
        {"and without again", {1, 1.2f, -3}, 0.0f, NavMesh::AllAreas, false},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            NavMeshHit hit;
            EXPECT_EQ(NavMesh::SamplePosition(c.source, hit, c.maxDistance, c.mask), c.found);
        }

    // Far more points than are kept, each asked twice with others between: the second
    // answer is the first, to the bit.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-12.0f, 20.0f);
    std::vector<Vector3> points;
    for (int i = 0; i < 600; ++i) points.emplace_back(across(random), 0.5f, across(random));
    std::vector<NavMeshHit> first(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        NavMesh::SamplePosition(points[i], first[i], 2.0f, NavMesh::AllAreas);
    for (size_t k = 0; k < points.size(); ++k) {
        const size_t i = (k * 7) % points.size();
        NavMeshHit again;
        NavMesh::SamplePosition(points[i], again, 2.0f, NavMesh::AllAreas);
        ASSERT_EQ(again.hit, first[i].hit) << i;
        EXPECT_EQ(again.position, first[i].position) << i;
        NavMeshHit masked;
        EXPECT_FALSE(NavMesh::SamplePosition(points[i], masked, 2.0f, 1 << 3)) << i;
    }
}

TEST_F(NavMeshQueryTest, PathAroundTheWallGoesThroughTheGap) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(kSouth, kNorth, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(Vector3::Distance(path.corners.front(), kSouth), 0, 0.15f);
    EXPECT_NEAR(Vector3::Distance(path.corners.back(), kNorth), 0, 0.15f);
    // Every leg that crosses the wall's line does so in the gap, kept clear by the radius.
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const Vector3 a = path.corners[i - 1];
        const Vector3 b = path.corners[i];
        if ((a.z < 0) == (b.z < 0)) continue;
        const float x = a.x + (b.x - a.x) * (0 - a.z) / (b.z - a.z);
        EXPECT_GE(x, 6.0f + 0.5f);
        EXPECT_LE(x, 10.0f - 0.5f);
    }
    // Straight to the gap's near side and straight back: 2 * |(12.5, 6)|, not the 12 units
    // straight across, and with no detour either.
    EXPECT_GT(testing::PathLength(path.corners), 27.5f);
    EXPECT_LT(testing::PathLength(path.corners), 29.5f);
}

TEST_F(NavMeshQueryTest, PathUpTheRampEndsOnThePlatform) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(kSouth, kPlatform, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().y, 1.5f, 0.15f);
}

TEST_F(NavMeshQueryTest, UnreachableAndOffMeshTargets) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(kSouth, kIsland, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    // It stops where the reachable mesh comes nearest the island: its eastern edge, which
    // is the platform's.
    EXPECT_GT(path.corners.back().x, 16.0f);
    EXPECT_LT(path.corners.back().x, 18.0f);

    for (const Vector3 target : {Vector3(60, 0, 0), Vector3(0, 10, 0)}) {
        path.corners = {Vector3::one()};
        path.status = NavMeshPathStatus::Complete;
        EXPECT_FALSE(NavMesh::CalculatePath(kSouth, target, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
        EXPECT_TRUE(path.corners.empty());
    }
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3(60, 0, 0), kSouth, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::CalculatePath(kSouth, kNorth, 1 << 4, path));
}

TEST_F(NavMeshQueryTest, RaycastStopsAtTheWallAndPassesTheGap) {
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::Raycast({-2, 0, -5}, {-2, 0, 5}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    // The mesh ends a radius short of the wall's south face at z = -0.2.
    EXPECT_NEAR(hit.position.z, -0.2f - 0.6f, 0.25f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 5 - 0.8f, 0.25f);

    EXPECT_FALSE(NavMesh::Raycast({8, 0, -5}, {8, 0, 5}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(hit.position, Vector3(8, 0, 5));
}

TEST(NavMeshWithoutMesh, EveryQueryFailsQuietly) {
    Engine engine;
    NavMeshHit hit;
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::Build());  // nothing to build from
    EXPECT_FALSE(engine.System<Navigation>().hasMesh());
    EXPECT_FALSE(NavMesh::SamplePosition(kSouth, hit, 5, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::CalculatePath(kSouth, kNorth, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::Raycast(kSouth, kNorth, hit, NavMesh::AllAreas));
}

}  // namespace
}  // namespace engine
