#pragma once
// Triangle meshes on the CPU side: the built-in primitives and meshes read from Wavefront
// OBJ files. A mesh is a list of triangles, three vertices each, every vertex a position and
// a normal in the object's own space (left-handed, y up, like the rest of the engine).
//
// A mesh is cut into groups, runs of triangles that share a name: an OBJ file's "g" (or
// "o") lines. A group's name may end in ":N", the material slot N of the renderer that
// draws it (slot 0 without); the rest of the name, when it names a skeleton bone, is the
// bone whose pose the group follows when a body draws it (world_pass.h). "Object" (and no
// name) is the group that stays in its object's own space.
//
// Primitives are sized like the bounds renderers get by default: a box of side 1, a sphere
// of diameter 1, a capsule and a cylinder 2 high and 1 across (along y), and a plane of 10 by
// 10 lying in x-z and facing up. Their names are "box" (or "cube"), "sphere", "capsule",
// "cylinder" and "plane", in any case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

struct MeshGroup {
    std::string name;  // without the slot
    int slot = 0;
    size_t first = 0;  // vertices
    size_t count = 0;
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // three per triangle
    std::vector<MeshGroup> groups;     // in order, covering every vertex
    Bounds bounds() const;
};

inline constexpr std::string_view kOwnObjectGroup = "Object";

// "Spine:1" -> {"Spine", 1}, "Object:1" -> {"", 1}; a suffix that is not a small number is part of
// the name.
MeshGroup ParseGroupName(std::string_view name);

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane };

std::optional<PrimitiveShape> PrimitiveByName(std::string_view name);
MeshData MakePrimitive(PrimitiveShape shape);

// The surface of a height grid: `columns` x `rows` heights, row after row, the grid point
// (c, r) at (c * cellSize, height, r * cellSize), facing up, its normals smoothed over the
// neighbouring points. Fewer than 2 x 2 points, or too few heights, make no mesh.
MeshData MakeHeightGrid(int columns, int rows, float cellSize, const std::vector<float>& heights);

// Reads an OBJ file through tinyobjloader. Faces are triangulated; missing normals are the
// faces' own. A file that cannot be read, a malformed line, a face naming a vertex that is
// not there, or a file without faces is refused: `error` names the file and, where there is
// one, the line.
std::optional<MeshData> LoadObjMesh(const std::string& path, std::string* error);

}  // namespace engine
