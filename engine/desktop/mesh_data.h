#pragma once
// Triangle meshes on the CPU side: the built-in primitives and meshes read from Wavefront
// OBJ files. A mesh is a list of triangles, three vertices each, every vertex a position and
// a normal in the object's own space (left-handed, y up, like the rest of the engine).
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

struct MeshData {
    std::vector<MeshVertex> vertices;  // three per triangle
    Bounds bounds() const;
};

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane };

std::optional<PrimitiveShape> PrimitiveByName(std::string_view name);
MeshData MakePrimitive(PrimitiveShape shape);

// Reads an OBJ file through tinyobjloader. Faces are triangulated; missing normals are the
// faces' own. A file that cannot be read, a malformed line, a face naming a vertex that is
// not there, or a file without faces is refused: `error` names the file and, where there is
// one, the line.
std::optional<MeshData> LoadObjMesh(const std::string& path, std::string* error);

}  // namespace engine
