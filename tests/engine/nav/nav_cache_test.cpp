/*
 * Checks that a built mesh is stored in the profile folder, read back when nothing has changed,
 * and rebuilt when the input differs or the file is unusable. What passes from one engine to the
 * next is the profile folder alone, so a test can run several engines in turn and compare their
 * paths. The build statistics tell whether a mesh was built, read or rejected, which the path
 * itself would not show.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_settings.h"
#include "nav_test_level.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::BuildTestLevel;
using testing::kNorth;
using testing::kSouth;
using testing::TempProfile;

// Binary mode and stream buffer iterators keep each byte as it is, whitespace and line ends
// included. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The overload with an error code makes a missing folder an empty list instead of an exception.
// The order of the files is unspecified, so tests use an entry by position just where one file is
// expected.
std::vector<fs::path> CacheFiles(const fs::path& profile) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(profile / "navcache", ec)) out.push_back(e.path());
    return out;
}

class NavCacheTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderr(false); }
    void TearDown() override { Log::SetStderr(true); }

    EngineOptions Options() const {
        EngineOptions o;
        o.profileDir = profile.path().string();
        return o;
    }
    // The path across the test level, from a fresh engine whose mesh is built (or read).
    std::vector<Vector3> PathInFreshEngine(NavBuildStats* stats = nullptr) {
        Engine engine(Options());
        BuildTestLevel(engine);
        // NavMesh's static calls take no engine; that they reach the one made here shows in its
        // statistics, read below.
        EXPECT_TRUE(NavMesh::Build());
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath(kSouth, kNorth, NavMesh::AllAreas, path));
        // Copied out because the engine is destroyed when this function returns.
        if (stats) *stats = engine.System<Navigation>().stats();
        return path.corners;
    }

    TempProfile profile;
    LogCapture log;
};

TEST_F(NavCacheTest, TheSecondLoadReadsTheMeshInsteadOfBuildingIt) {
    NavBuildStats stats;
    const std::vector<Vector3> built = PathInFreshEngine(&stats);
    EXPECT_EQ(stats.builds, 1);
    EXPECT_EQ(stats.cacheLoads, 0);
    const std::vector<fs::path> files = CacheFiles(profile.path());
    ASSERT_EQ(files.size(), 1u);
    // The level is made in code and has no scene name, so "untitled" stands in for it.
    EXPECT_EQ(files[0].filename().string().substr(0, 9), "untitled-");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "built"));

    log.Clear();
    const std::vector<Vector3> read = PathInFreshEngine(&stats);
    EXPECT_EQ(stats.builds, 0);
    EXPECT_EQ(stats.cacheLoads, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "read from " + files[0].string()));
    EXPECT_EQ(read, built) << "the same mesh, to the bit";
}

TEST_F(NavCacheTest, OtherGeometryOrSettingsMakeANewFileAndRetireTheOld) {
    Engine engine(Options());
    BuildTestLevel(engine);
    Navigation& nav = engine.System<Navigation>();
    ASSERT_TRUE(nav.Build());
    const fs::path first = CacheFiles(profile.path()).at(0);

    // Moving one object changes the geometry and with it the key in the file name, so the old file
    // no longer matches and a third count of builds is on the way.
    engine.Find("Wall")->transform().SetPosition({-2, 1, 1});
    ASSERT_TRUE(nav.Build());
    EXPECT_EQ(nav.stats().builds, 2);
    std::vector<fs::path> files = CacheFiles(profile.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0], first);

    engine.CreateObject("Settings").AddComponent<NavMeshSettings>()->build.agentRadius = 0.5f;
    ASSERT_TRUE(nav.Build());
    EXPECT_EQ(nav.stats().builds, 3);
    EXPECT_NE(CacheFiles(profile.path()).at(0), files[0]);

    // A file of another scene is left alone.
    WriteBytes(profile.path() / "navcache" / "Other-0123456789abcdef.bin", "x");
    testing::AddBox(engine, "Crate", {0, 0.5f, -5}, {1, 1, 1});
    ASSERT_TRUE(nav.Build());
    EXPECT_EQ(nav.stats().builds, 4);
    // The new file of this scene and the one named Other: the scene's previous file was removed,
    // the foreign one was not.
    EXPECT_EQ(CacheFiles(profile.path()).size(), 2u);
}

TEST_F(NavCacheTest, AnUnusableFileIsReportedRemovedAndRebuilt) {
    const std::vector<Vector3> reference = PathInFreshEngine();
    const fs::path file = CacheFiles(profile.path()).at(0);
    const std::string good = ReadBytes(file);
    // Half of the file must still be long enough to get past the check for truncation, because
    // that case expects the checksum to fail.
    ASSERT_GT(good.size(), 200u);

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string flipped = good;
    // Toggling a bit changes the byte whatever its value was, where writing a fixed value might
    // not.
    flipped[good.size() / 2] ^= 0x40;
    std::string renamed = good;
    renamed[0] = 'X';
    std::string longer = good + "tail";
    const Case cases[] = {
        {"empty", "", "truncated"},
        {"cut in half", good.substr(0, good.size() / 2), "checksum"},
        {"one bit flipped", flipped, "checksum"},
        {"another kind of file", renamed, "not a navigation cache"},
        {"garbage after the end", longer, "checksum"},
        {"text", std::string(300, 'a'), "not a navigation cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, c.bytes);
        log.Clear();
        NavBuildStats stats;
        EXPECT_EQ(PathInFreshEngine(&stats), reference);
        EXPECT_EQ(stats.cacheRejects, 1);
        EXPECT_EQ(stats.builds, 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Navigation cache " + file.string() + " is unusable ("));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.reason));
        // Equal bytes mean that building the same level again gives the same file. The next case
        // overwrites it, so no case depends on another.
        EXPECT_EQ(ReadBytes(file), good) << "written again";
    }
}

TEST_F(NavCacheTest, TilesDetourRejectsAreCaughtToo) {
    // A well-formed file whose tile is not Detour data: only Detour can tell.
    Engine engine(Options());
    BuildTestLevel(engine);
    ASSERT_TRUE(NavMesh::Build());
    const fs::path file = CacheFiles(profile.path()).at(0);
    NavGeometry geometry;
    CollectNavMeshGeometry(engine, geometry);
    const uint64_t key = NavCacheKey(geometry, NavBuildSettings{});
    // The key is computed here from the same geometry and default settings that the engine used.
    // Equal names prove it, and without that the planted file would simply be ignored.
    ASSERT_EQ(file, NavCacheFile(profile.path(), "", key));
    NavMeshBlob bogus;
    bogus.tileWidth = bogus.tileHeight = 25.6f;
    bogus.tiles.push_back({0, 0, std::vector<unsigned char>(64, 7)});
    std::string problem;
    // Written by the real writer, so header, key and checksum are all in order and the tile's
    // contents are the one thing left to reject.
    ASSERT_TRUE(WriteNavCache(file, key, bogus, problem)) << problem;

    log.Clear();
    ASSERT_TRUE(NavMesh::Build());
    EXPECT_EQ(engine.System<Navigation>().stats().cacheRejects, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "tile 0,0 is not valid Detour data"));
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath(kSouth, kNorth, NavMesh::AllAreas, path));
}

TEST_F(NavCacheTest, WithoutAUsableProfileNothingIsStoredAndTheMeshStillBuilds) {
    {
        Engine engine;  // no profile folder
        BuildTestLevel(engine);
        EXPECT_TRUE(NavMesh::Build());
        EXPECT_TRUE(NavMesh::Build());
        // With nowhere to store the mesh, the second call has to build it again.
        EXPECT_EQ(engine.System<Navigation>().stats().builds, 2);
    }
    // A plain file now has the folder's name, so the folder cannot be created and writing the
    // cache fails.
    WriteBytes(profile.path() / "navcache", "a file where the folder should be");
    log.Clear();
    NavBuildStats stats;
    PathInFreshEngine(&stats);
    EXPECT_EQ(stats.builds, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Navigation cache not written"));
}

TEST(NavCacheFileName, NamesTheSceneSafely) {
    const fs::path root = "/p";
    // The space and the slash both become underscores, so a scene name cannot add a folder to the
    // path. The key is padded to 16 hex digits: abcdef gets ten zeros in front.
    EXPECT_EQ(NavCacheFile(root, "World 2/East", 0xabcdefull),
              fs::path("/p/navcache/World_2_East-0000000000abcdef.bin"));
    EXPECT_EQ(NavCacheFile(root, "", 1), fs::path("/p/navcache/untitled-0000000000000001.bin"));
}

}  // namespace
}  // namespace engine
