// OBJ meshes through tinyobjloader. It reports broken lines with their number; a face that
// points past the vertices it names is only a warning there, so those are checked here and
// traced back to their line by counting face lines, which the loader keeps in file order.

#include <tiny_obj_loader.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "engine/desktop/mesh_data.h"

namespace engine {
namespace {

// "... line 7.)" in the loader's messages -> "line 7: ..." first, the rest kept.
std::string Describe(const std::string& path, const std::string& loaderText) {
    std::string text = loaderText;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (const auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    std::smatch m;
    static const std::regex kLine(R"(line:?\s*(\d+))");
    if (std::regex_search(text, m, kLine)) return path + ":" + m[1].str() + ": " + text;
    return path + ": " + text;
}

// Line number of the `index`-th face line (0-based), or 0 when there are fewer.
int FaceLine(const std::string& text, size_t index) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    size_t faces = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 2, "f ") != 0) continue;
        if (faces++ == index) return number;
    }
    return 0;
}

Vector3 Position(const tinyobj::attrib_t& a, int i) {
    return {a.vertices[3 * i], a.vertices[3 * i + 1], a.vertices[3 * i + 2]};
}

}  // namespace

MeshGroup ParseGroupName(std::string_view name) {
    MeshGroup group;
    group.name = name == kOwnObjectGroup ? std::string() : std::string(name);
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return group;
    const std::string_view digits = name.substr(colon + 1);
    if (digits.empty() || digits.size() > 2) return group;
    for (const char c : digits)
        if (c < '0' || c > '9') return group;
    group.slot = std::stoi(std::string(digits));
    group.name = std::string(name.substr(0, colon));
    if (group.name == kOwnObjectGroup) group.name.clear();
    return group;
}

std::optional<MeshData> LoadObjMesh(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail(path + ": cannot be read");
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();

    tinyobj::ObjReaderConfig config;
    config.triangulate = false;  // cut below, so each face keeps its own line
    config.vertex_color = false;
    config.mtl_search_path = "";  // materials come from the renderer, not from .mtl files
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(text, "", config)) return fail(Describe(path, reader.Error()));

    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const int positions = static_cast<int>(attrib.vertices.size() / 3);
    const int normals = static_cast<int>(attrib.normals.size() / 3);
    MeshData mesh;
    size_t faceIndex = 0;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        MeshGroup group = ParseGroupName(shape.name);
        group.first = mesh.vertices.size();
        size_t offset = 0;
        for (const unsigned char count : shape.mesh.num_face_vertices) {
            std::vector<MeshVertex> corners(count);
            bool haveNormals = true;
            for (size_t k = 0; k < count; ++k) {
                const tinyobj::index_t& idx = shape.mesh.indices[offset + k];
                if (idx.vertex_index < 0 || idx.vertex_index >= positions ||
                    idx.normal_index >= normals)
                    return fail(path + ":" + std::to_string(FaceLine(text, faceIndex)) +
                                ": the face names a vertex or normal the file does not have");
                corners[k].position = Position(attrib, idx.vertex_index);
                if (idx.normal_index >= 0)
                    corners[k].normal = {attrib.normals[3 * idx.normal_index],
                                         attrib.normals[3 * idx.normal_index + 1],
                                         attrib.normals[3 * idx.normal_index + 2]};
                else
                    haveNormals = false;
            }
            if (count < 3)
                return fail(path + ":" + std::to_string(FaceLine(text, faceIndex)) +
                            ": a face needs at least three corners");
            // A fan from the first corner: OBJ faces are convex polygons.
            for (size_t k = 1; k + 1 < count; ++k) {
                MeshVertex tri[3] = {corners[0], corners[k], corners[k + 1]};
                if (!haveNormals) {
                    // OBJ faces run counter-clockwise seen from outside.
                    const Vector3 n = Vector3::Cross(tri[1].position - tri[0].position,
                                                     tri[2].position - tri[0].position)
                                          .normalized();
                    for (MeshVertex& c : tri) c.normal = n;
                }
                for (const MeshVertex& c : tri) mesh.vertices.push_back(c);
            }
            offset += count;
            ++faceIndex;
        }
        group.count = mesh.vertices.size() - group.first;
        if (group.count == 0) continue;
        MeshGroup* last = mesh.groups.empty() ? nullptr : &mesh.groups.back();
        if (last && last->name == group.name && last->slot == group.slot)
            last->count += group.count;  // the same group, opened again
        else
            mesh.groups.push_back(std::move(group));
    }
    if (mesh.vertices.empty()) return fail(path + ": has no faces");
    return mesh;
}

}  // namespace engine
