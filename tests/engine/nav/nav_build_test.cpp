/*
 * Checks how the navigation mesh is made from a scene: which triangles become floor, what
 * settings, extra geometry providers and tiling change, and what is reported when input is bad.
 * The tests add geometry to an engine, call Build and then probe the result with point samples,
 * paths and the captured log. Geometry is gathered anew by a build, so a change to an object shows
 * after the next Build. The last two tests write scene files to a temporary folder and load them
 * in a second engine, where loading builds the mesh with no call to Build.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_settings.h"
#include "nav_test_level.h"

namespace engine {
namespace {

using testing::AddBox;
using testing::AddQuad;

// Holds a bare engine without the test level, so that a test's own geometry is all the floor there
// is. `log` is declared before `engine` and is therefore made first and destroyed last, which
// keeps it there for the engine's whole life. Error output is silenced because many tests cause
// errors on purpose.
class NavBuildTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderr(false); }
    void TearDown() override { Log::SetStderr(true); }

    Navigation& nav() { return engine.System<Navigation>(); }
    // True if the mesh has a point within `within` units of p. A negative check needs a range too
    // short to reach other floor, or it would find that instead.
    bool OnMesh(const Vector3& p, float within = 0.3f) {
        NavMeshHit hit;
        return nav().SamplePosition(p, hit, within, NavMesh::AllAreas);
    }
    // A square of 10 by 10 units around the object's origin; `outward` says which side its
    // triangles face, and with it whether they can be floor.
    NavMeshGeometry& Quad(const char* name, const Vector3& outward, float y = 0) {
        auto* g = engine.CreateObject(name).AddComponent<NavMeshGeometry>();
        AddQuad(*g, {-5, y, -5}, {-5, y, 5}, {5, y, 5}, {5, y, -5}, outward);
        return *g;
    }

    LogCapture log;
    Engine engine;
};

TEST_F(NavBuildTest, MalformedGeometryIsReportedByNameAndSkipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        const char* message;
    };
    // The partial triangle case starts with one whole triangle, yet nothing of it may reach the
    // mesh: a fault rejects the complete geometry, not just the triangle that has it.
    const Case cases[] = {
        {"index past the end", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 3}, "uses vertex 3 of 3"},
        {"negative index", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, -1, 2}, "uses vertex -1 of 3"},
        {"partial triangle",
         {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
         {0, 1, 2, 0},
         "not a multiple of 3"},
        {"not a number",
         {{0, 0, 0}, {0, nan, 1}, {1, 0, 0}},
         {0, 1, 2},
         "vertex 1 is not a finite"},
        {"infinite", {{0, 0, 0}, {0, 0, inf}, {1, 0, 0}}, {0, 1, 2}, "vertex 1 is not a finite"},
    };
    AddBox(engine, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& level = engine.CreateObject("Level");
    SceneObject& broken = engine.CreateObject("Broken", &level.transform());
    // Twenty units aside, well away from the floor that ends at x = 5, so a sample here cannot
    // land on that floor by mistake.
    broken.transform().SetLocalPosition({20, 0, 0});
    auto* g = broken.AddComponent<NavMeshGeometry>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Big enough to be floor on its own, were it whole.
        g->vertices = c.vertices;
        // Scaling leaves NaN and infinity what they are, so the cases with bad vertices stay bad.
        for (Vector3& v : g->vertices) v = v * 8.0f;
        g->triangles = c.triangles;
        // Without this, a message from the case before could satisfy the checks of this one.
        log.Clear();
        ASSERT_TRUE(nav().Build()) << "the rest of the level still builds";
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Navigation geometry 'Level/Broken' skipped"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        EXPECT_TRUE(OnMesh({0, 0, 0}));
        // (22, 0, 2) is (2, 0, 2) inside the object, within the triangle with legs of 8, so it
        // would be on the mesh had the geometry been accepted.
        EXPECT_FALSE(OnMesh({22, 0, 2}, 2.0f));
    }
    // The same object with sound data becomes floor at the same spot, which shows that the misses
    // above came from the faults and not from the place.
    g->vertices = {{0, 0, 0}, {0, 0, 8}, {8, 0, 0}};
    g->triangles = {0, 1, 2};
    log.Clear();
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Broken"));
    EXPECT_TRUE(OnMesh({22, 0, 2}));
}

TEST_F(NavBuildTest, OnlyTrianglesFacingUpAreFloor) {
    NavMeshGeometry& down = Quad("Ceiling", Vector3::down());
    // A build that finds no floor returns false and warns, since a ceiling is well-formed geometry
    // and no error.
    EXPECT_FALSE(nav().Build());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no walkable floor"));
    EXPECT_FALSE(OnMesh({0, 0, 0}));

    // Mirroring the object turns every triangle over: it is wound back, a ceiling stays one.
    down.transform().SetLocalScale({-1, 1, 1});
    EXPECT_FALSE(nav().Build());
    down.gameObject().SetActive(false);
    NavMeshGeometry& up = Quad("Floor", Vector3::up());
    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(OnMesh({0, 0, 0}));
    // The square is symmetric, so mirrored it covers the same ground and the sample point stays
    // valid; only the winding is put to the test.
    up.transform().SetLocalScale({1, 1, -1});
    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(OnMesh({0, 0, 0}));
}

TEST_F(NavBuildTest, UnwalkableGeometryBlocksWithoutBeingFloor) {
    Quad("Floor", Vector3::up());
    AddBox(engine, "Table", {0, 0.5f, 0}, {3, 1, 3}, /*walkable=*/false);
    ASSERT_TRUE(nav().Build());
    // The floor is 1 unit below this point and, sideways, at least 1.5 units from the next one, so
    // a range of 0.5 finds neither.
    EXPECT_FALSE(OnMesh({0, 1, 0}, 0.5f)) << "nobody stands on the table";
    EXPECT_FALSE(OnMesh({0, 0, 0}, 0.5f)) << "nor under it";
    EXPECT_TRUE(OnMesh({3.5f, 0, 0}));
    NavMeshPath path;
    ASSERT_TRUE(nav().CalculatePath({-3.5f, 0, 0}, {3.5f, 0, 0}, NavMesh::AllAreas, path));
    // The straight line is 7 units. Even a path that touched the table's corners would take 2.5 +
    // 3 + 2.5 = 8, so anything above 7.5 means a way round.
    EXPECT_GT(testing::PathLength(path.corners), 7.5f) << "around the table";
}

TEST_F(NavBuildTest, SettingsComeFromTheScene) {
    // A ramp of about 31 degrees up to a ledge 1.2 high.
    Quad("Floor", Vector3::up());
    auto* ramp = engine.CreateObject("Ramp").AddComponent<NavMeshGeometry>();
    AddQuad(*ramp, {5, 0, -2}, {5, 0, 2}, {7, 1.2f, 2}, {7, 1.2f, -2}, Vector3::up());
    AddBox(engine, "Ledge", {9, 0.6f, 0}, {4, 1.2f, 4});
    auto* settings = engine.CreateObject("Settings").AddComponent<NavMeshSettings>();
    struct Case {
        float maxSlope;
        bool upTheRamp;
    };
    // The ramp rises 1.2 over 2 units, about 31 degrees, which lies between the two limits.
    for (const Case c : {Case{45, true}, Case{25, false}}) {
        SCOPED_TRACE(c.maxSlope);
        settings->build.agentMaxSlope = c.maxSlope;
        ASSERT_TRUE(nav().Build());
        EXPECT_EQ(nav().settings().agentMaxSlope, c.maxSlope);
        NavMeshPath path;
        // The result is left unchecked because the ledge is out of reach in the second case; the
        // status tells the two cases apart.
        nav().CalculatePath({0, 0, 0}, {9, 1.2f, 0}, NavMesh::AllAreas, path);
        EXPECT_EQ(path.status == NavMeshPathStatus::Complete, c.upTheRamp);
    }

    // Two bad values at once: both must be reported by the same build, which still succeeds.
    settings->build.agentRadius = -1;
    settings->maxAgents = 0;
    log.Clear();
    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "settings on 'Settings': agentRadius must be above 0"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "maxAgents must be in [1, 4096]"));
    // The comparison is with a default-made struct, so one bad field discards the scene's other
    // build settings too, among them the slope that the loop left there.
    EXPECT_EQ(nav().settings(), NavBuildSettings{});
}

TEST_F(NavBuildTest, ProvidersAddTheirTrianglesWhenTheMeshIsBuilt) {
    Quad("Floor", Vector3::up());
    int calls = 0;
    // The lambda holds `calls` by reference, so it must not run once this test has returned; it is
    // removed further down.
    const int id = nav().AddGeometryProvider([&](Engine& e, NavGeometry& geometry) {
        EXPECT_EQ(&e, &engine);
        ++calls;
        const Vector3 vertices[] = {{20, 0, -5}, {20, 0, 5}, {30, 0, 5}, {30, 0, -5}};
        // The order of the corners matters: the edges (0, 0, 10) and (10, 0, 10) of the first
        // triangle have the cross product (0, 100, 0), which points up and makes it floor.
        const int triangles[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(geometry.Add("collider 'Dock'", vertices, triangles, true));
        // Four vertices allow indices 0 to 3. The refused triangle must not take the dock with it,
        // which was added just before.
        const int bad[] = {0, 1, 9};
        EXPECT_FALSE(geometry.Add("collider 'Crate'", vertices, bad, true));
    });
    ASSERT_TRUE(nav().Build());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(OnMesh({25, 0, 0}));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "'collider 'Crate'' skipped: triangle 0 uses vertex 9"));

    nav().RemoveGeometryProvider(id);
    ASSERT_TRUE(nav().Build());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(OnMesh({25, 0, 0}));
}

TEST_F(NavBuildTest, LargeLevelsAreBuiltInTiles) {
    auto* settings = engine.CreateObject("Settings").AddComponent<NavMeshSettings>();
    settings->build.tileSize = 32;  // 6.4 units a tile
    // 60 / 6.4 is 9.4, so the floor takes 10 tiles along each side.
    AddBox(engine, "Floor", {0, -0.5f, 0}, {60, 1, 60});
    ASSERT_TRUE(nav().Build());
    NavMeshPath path;
    ASSERT_TRUE(nav().CalculatePath({-28, 0, -28}, {28, 0, 28}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // Straight across 100 tile seams (Detour may keep corners that lie on the line).
    EXPECT_NEAR(testing::PathLength(path.corners), 56 * std::sqrt(2.0f), 1e-3f);

    settings->build.tileSize = 16;  // 3.2 units a tile: 157 x 157 tiles, too many
    AddBox(engine, "Plain", {0, -0.5f, 0}, {500, 1, 500});
    log.Clear();
    // 500 / 3.2 is 156.25, rounded up to 157 a side, and 157 * 157 = 24649, the number in the
    // message.
    EXPECT_FALSE(nav().Build());
    // The mesh of the build before is gone as well: a failed build does not leave the old one in
    // use.
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "needs 24649 tiles"));
}

// A scene file with the fields of its three components in place of @0, @1 and @2.
std::string YardScene(const std::string& settings, const std::string& floor,
                      const std::string& guard) {
    std::string text = R"({"objects": [
        {"name": "Settings", "components": [{"type": "NavMeshSettings", "fields": @0}]},
        {"name": "Floor", "position": [0, 0, 0],
         "components": [{"type": "NavMeshGeometry", "fields": @1}]},
        {"name": "Guard", "position": [-3, 0, -3],
         "components": [{"type": "NavAgent", "fields": @2}]}
    ]})";
    const std::string fields[] = {settings, floor, guard};
    // Each marker is two characters long and is replaced where it is first found, so the fields
    // passed in must not contain a marker themselves.
    for (int i = 0; i < 3; ++i) text.replace(text.find("@" + std::to_string(i)), 2, fields[i]);
    return text;
}

TEST_F(NavBuildTest, AScenesMeshIsBuiltWhenItLoads) {
    const std::string settings = R"({"agentRadius": 0.4, "agentMaxSlope": 40})";
    const std::string floor = R"({"vertices": [[-5, 0, -5], [-5, 0, 5], [5, 0, 5], [5, 0, -5]],
                                  "triangles": [0, 1, 2, 0, 2, 3], "walkable": true})";
    const std::string guard = R"({"speed": 2, "angularSpeed": 360, "radius": 0.4,
        "stoppingDistance": 0.5, "obstacleAvoidanceType": "Low", "avoidancePriority": 42})";
    testing::TempProfile folder;
    std::filesystem::create_directories(folder.path() / "scenes");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a load reads it.
    auto write = [&](const std::string& text) {
        std::ofstream(folder.path() / "scenes" / "Yard.json", std::ios::trunc) << text;
    };
    write(YardScene(settings, floor, guard));
    EngineOptions options;
    options.assetsDir = folder.path().string();
    Engine world(options);
    Navigation& worldNav = world.System<Navigation>();
    std::string error;
    ASSERT_TRUE(world.scenes().LoadNow("Yard", &error)) << error;
    EXPECT_TRUE(worldNav.hasMesh());
    EXPECT_EQ(worldNav.settings().agentRadius, 0.4f);
    auto* agent = world.Find("Guard")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    // No frame has run since the load, so the mesh must be ready and the agent placed on it by the
    // time LoadNow returns.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(agent->speed(), 2.0f);
    EXPECT_EQ(agent->obstacleAvoidanceType(), ObstacleAvoidanceType::Low);
    EXPECT_EQ(agent->avoidancePriority(), 42);
    EXPECT_TRUE(agent->SetDestination({3, 0, 3}));

    struct Bad {
        int component;
        const char* fields;
        const char* message;
    };
    // `component` picks the part to replace: 0 is the settings, 1 the floor, 2 the guard. The
    // avoidance type is taken by name, so the number 2 is refused, and a vertex index must be
    // whole, so 2.5 is too.
    const Bad bad[] = {
        {2, R"({"speed": -1})", "field 'speed': must not be negative"},
        {2, R"({"radius": 0})", "field 'radius': must be above 0"},
        {2, R"({"obstacleAvoidanceType": "Fast"})", "field 'obstacleAvoidanceType': expected None"},
        {2, R"({"obstacleAvoidanceType": 2})", "field 'obstacleAvoidanceType': expected None"},
        {2, R"({"avoidancePriority": 100})", "field 'avoidancePriority'"},
        {1, R"({"triangles": [0, 1, "2"]})", "field 'triangles': expected a list of vertex"},
        {1, R"({"triangles": [0, 1, 2.5]})", "field 'triangles': expected a list of vertex"},
        {1, R"({"triangles": 3})", "field 'triangles': expected a list of vertex"},
        {1, R"({"vertices": [[0, 0]]})", "field 'vertices': expected a list of [x, y, z]"},
        {0, R"({"cellSize": "fine"})", "field 'cellSize'"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.fields);
        // Starting again from the good parts leaves one fault in the file, so the message can come
        // from nothing else.
        std::string parts[] = {settings, floor, guard};
        parts[b.component] = b.fields;
        write(YardScene(parts[0], parts[1], parts[2]));
        std::string why;
        EXPECT_FALSE(world.scenes().LoadNow("Yard", &why));
        EXPECT_NE(why.find(b.message), std::string::npos) << why;
    }
    // `agent` was fetched before the failed loads and may still be used because they destroy
    // nothing in the world.
    EXPECT_TRUE(agent->isOnNavMesh()) << "a broken file leaves the world as it was";
}

TEST_F(NavBuildTest, AgentsOfANewSceneGoOnItsMeshNotTheOldOne) {
    testing::TempProfile folder;
    std::filesystem::create_directories(folder.path() / "scenes");
    // Two yards far apart, each with a guard on its own floor.
    for (const auto& [name, x] : {std::pair<const char*, int>{"West", 0}, {"East", 100}}) {
        const std::string at = std::to_string(x);
        std::ofstream(folder.path() / "scenes" / (std::string(name) + ".json")) << R"({"objects": [
                {"name": "Floor", "position": [)" + at + R"(, 0, 0)" + R"(],
                 "components": [{"type": "NavMeshGeometry", "fields": {
                    "vertices": [[-5, 0, -5], [-5, 0, 5], [5, 0, 5], [5, 0, -5]],
                    "triangles": [0, 1, 2, 0, 2, 3]}}]},
                {"name": "Guard", "position": [)" + at + R"(, 0, 0)" + R"(],
                 "components": [{"type": "NavAgent"}]}]})";
    }
    EngineOptions options;
    options.assetsDir = folder.path().string();
    Engine world(options);
    ASSERT_TRUE(world.scenes().LoadNow("West"));
    ASSERT_TRUE(world.Find("Guard")->GetComponent<NavAgent>()->isOnNavMesh());
    // From here on, the log holds what loading East says and nothing from West.
    log.Clear();
    ASSERT_TRUE(world.scenes().LoadNow("East"));
    auto* guard = world.Find("Guard")->GetComponent<NavAgent>();
    EXPECT_TRUE(guard->isOnNavMesh());
    EXPECT_NEAR(guard->nextPosition().x, 100.0f, 1e-4f);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "off the mesh")) << "not even for a moment";
}

}  // namespace
}  // namespace engine
