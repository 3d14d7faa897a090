/*
 * Checks the geometry of primitives, OBJ files and height grids by measuring the vertices that
 * come back. The vertices form a plain triangle list: three consecutive entries are one triangle,
 * and the groups of an OBJ mesh are ranges of that list. Primitive and grid cases call the maker
 * directly, while most OBJ cases write a small text into a temporary folder, load it and inspect
 * either the mesh or the error string. The height grid is also compared with a TerrainCollider
 * given the same numbers, so drawing and physics cannot drift apart.
 */
#include <gmock/gmock.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/desktop/mesh_data.h"
#include "engine/physics/terrain_collider.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

struct PrimitiveCase {
    const char* name;
    Vector3 size;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasTheSizeItsRendererBoundsExpect) {
    auto shape = PrimitiveByName(GetParam().name);
    ASSERT_TRUE(shape) << GetParam().name;
    const MeshData mesh = MakePrimitive(*shape);
    ASSERT_FALSE(mesh.vertices.empty());
    EXPECT_EQ(mesh.vertices.size() % 3, 0u);
    const Vector3 size = mesh.bounds().size();
    EXPECT_NEAR(size.x, GetParam().size.x, 1e-3f);
    EXPECT_NEAR(size.y, GetParam().size.y, 1e-3f);
    EXPECT_NEAR(size.z, GetParam().size.z, 1e-2f);
    // The shape must be centred on its own origin, so a capsule 2 high reaches from y = -1 to y =
    // 1.
    EXPECT_TRUE(Vector3::Approximately(mesh.bounds().center, Vector3::zero(), 1e-3f));
    for (const MeshVertex& v : mesh.vertices) EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-3f);
}

// The sizes are full extents, not half ones. The mixed spellings Cube and CYLINDER hold the name
// lookup to ignoring case, and the plane must have no thickness at all.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"box", {1, 1, 1}}, PrimitiveCase{"Cube", {1, 1, 1}},
                      PrimitiveCase{"sphere", {1, 1, 1}}, PrimitiveCase{"capsule", {1, 2, 1}},
                      PrimitiveCase{"CYLINDER", {1, 2, 1}}, PrimitiveCase{"plane", {10, 0, 10}}));

TEST(Primitives, OtherNamesAreNotPrimitives) {
    EXPECT_FALSE(PrimitiveByName("rock"));
    EXPECT_FALSE(PrimitiveByName(""));
}

class ObjFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tharnvale-obj-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and it
        // holds the real folder name only after the call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. The file name is fixed: a second call in one test replaces the
    // first file.
    std::string Write(const std::string& text) {
        const std::string path = (dir_ / "mesh.obj").string();
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir_;
};

// The file gives no normals, so they must come from the winding: (0,0,1) x (1,0,1) from the first
// corner is (0,1,0), which is up.
TEST_F(ObjFile, AQuadBecomesTwoTrianglesFacingOutOfTheFile) {
    // Counter-clockwise seen from above (+y).
    const std::string path = Write("v 0 0 0\nv 0 0 1\nv 1 0 1\nv 1 0 0\nf 1 2 3 4\n");
    std::string error;
    auto mesh = LoadObjMesh(path, &error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->vertices.size(), 6u);
    for (const MeshVertex& v : mesh->vertices) EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
}

// The winding alone would give (0,0,1). The file says the opposite, so a loader that recomputed
// normals would fail here.
TEST_F(ObjFile, NormalsInTheFileAreKept) {
    const std::string path = Write("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 -1\nf 1//1 2//1 3//1\n");
    std::string error;
    auto mesh = LoadObjMesh(path, &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_TRUE(Vector3::Approximately(mesh->vertices[0].normal, {0, 0, -1}));
}

// A numeric suffix after the colon is the slot and leaves the name; "x" is no number, so
// "Hand.R:x" stays whole with slot 0. The second "g Spine" opens a new range at vertex 15 instead
// of joining the first, which keeps every range contiguous. Ranges count vertices: Spine's two
// faces take 0 to 5, so Head starts at 6.
TEST_F(ObjFile, GroupsKeepTheirNamesAndSlotsAndObjectMeansItsOwnSpace) {
    const std::string path = Write(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
        "g Spine\nf 1 2 3\nf 1 3 2\ng Head:1\nf 1 2 3\ng Object:2\nf 1 2 3\n"
        "g Hand.R:x\nf 1 2 3\ng Spine\nf 1 2 3\n");
    std::string error;
    auto mesh = LoadObjMesh(path, &error);
    ASSERT_TRUE(mesh) << error;
    struct Expected {
        const char* name;
        int slot;
        size_t first, count;
    };
    const Expected expected[] = {{"Spine", 0, 0, 6},
                                 {"Head", 1, 6, 3},
                                 {"", 2, 9, 3},
                                 {"Hand.R:x", 0, 12, 3},
                                 {"Spine", 0, 15, 3}};
    ASSERT_EQ(mesh->groups.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(mesh->groups[i].name, expected[i].name) << i;
        EXPECT_EQ(mesh->groups[i].slot, expected[i].slot) << i;
        EXPECT_EQ(mesh->groups[i].first, expected[i].first) << i;
        EXPECT_EQ(mesh->groups[i].count, expected[i].count) << i;
    }
}

// The drawn ground must be where the collider holds the characters up: the grid's triangles
// are cut along the collider's own diagonal.
TEST(HeightGrid, ItsSurfaceIsTheCollidersHeightEverywhere) {
    // Uneven heights make the choice of diagonal visible. The first cell has corners 0, 1, 2 and
    // -1: cut from 0 to -1 its middle is at -0.5, cut from 1 to 2 it is at 1.5. Three samples a
    // side make 2 x 2 cells of two triangles each, hence 24 vertices.
    const std::vector<float> heights = {0, 1, 0.5f, 2, -1, 3, 0, 0.25f, 1};  // 3 x 3
    const MeshData mesh = MakeHeightGrid(3, 3, 2.0f, heights);
    ASSERT_EQ(mesh.vertices.size(), 4u * 6u);
    Engine engine{EngineOptions{}};
    TerrainCollider& collider = *engine.CreateObject("Ground").AddComponent<TerrainCollider>();
    ASSERT_TRUE(collider.SetGrid(3, 3, 2.0f, heights));
    // Each triangle's centre lies on the collider's surface, and faces up.
    for (size_t i = 0; i < mesh.vertices.size(); i += 3) {
        const Vector3 c = (mesh.vertices[i].position + mesh.vertices[i + 1].position +
                           mesh.vertices[i + 2].position) /
                          3.0f;
        const auto h = collider.LocalHeightAt(c.x, c.z);
        ASSERT_TRUE(h);
        EXPECT_NEAR(c.y, *h, 1e-4f) << "triangle " << i / 3;
        EXPECT_GT(mesh.vertices[i].normal.y, 0.0f);
    }
    // One sample across encloses no cell, and two heights cannot fill nine points. Both give an
    // empty mesh rather than a partial one.
    EXPECT_TRUE(MakeHeightGrid(1, 3, 2.0f, heights).vertices.empty());
    EXPECT_TRUE(MakeHeightGrid(3, 3, 2.0f, {1, 2}).vertices.empty());
}

struct BadObj {
    const char* text;
    const char* where;  // what the error names after the file
};

// ObjFile is already a test fixture, so only the parameter interface is added; its temporary
// folder is set up and removed for each case.
class BadObjTest : public ObjFile, public ::testing::WithParamInterface<BadObj> {};

// The location is glued directly to the path, as in "mesh.obj:5:", so the wording after it may
// change freely.
TEST_P(BadObjTest, IsRefusedNamingTheFileAndLine) {
    const std::string path = Write(GetParam().text);
    std::string error;
    EXPECT_FALSE(LoadObjMesh(path, &error));
    EXPECT_THAT(error, HasSubstr(path + GetParam().where));
}

// Comment lines count towards the line number, and a valid face before or after the wrong one does
// not save the file. The last case carries no line because the fault belongs to the file as a
// whole.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadObjTest,
    ::testing::Values(
        // A face naming a fourth vertex of three, on line 5.
        BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\n# the next face is wrong\nf 1 2 4\nf 1 2 3\n", ":5:"},
        // Index 0 does not exist in OBJ, which counts from 1.
        BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 0 1 2\n", ":5:"},
        // A normal index past the normals.
        BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 1 0\nf 1//1 2//2 3//1\n", ":5:"},
        BadObj{"v 0 0 0\nv 1 0 0\n", ": has no faces"}));

TEST(ObjMesh, AMissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(LoadObjMesh("/nonexistent/rock.obj", &error));
    EXPECT_THAT(error, HasSubstr("/nonexistent/rock.obj"));
}

}  // namespace
}  // namespace engine
