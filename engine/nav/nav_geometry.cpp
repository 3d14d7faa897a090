/*
 * Merges the triangles of many sources into flat arrays of coordinates, indices and flags. Add has
 * Check look at the whole source and tests the total size before it appends anything, so a
 * rejected source leaves the arrays as they were.
 */
#include "engine/nav/nav_geometry.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace engine {

std::string NavGeometry::Check(std::span<const Vector3> vertices, std::span<const int> triangles) {
    if (triangles.size() % 3 != 0)
        return std::to_string(triangles.size()) + " triangle indices, not a multiple of 3";
    // Each vertex takes three floats, so this limit keeps the number of floats within int as well
    // as the number of vertices.
    if (vertices.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 3))
        return "too many vertices";
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!IsFinite(vertices[i])) return "vertex " + std::to_string(i) + " is not a finite point";
    }
    const auto count = static_cast<long long>(vertices.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || triangles[i] >= count)
            return "triangle " + std::to_string(i / 3) + " uses vertex " +
                   std::to_string(triangles[i]) + " of " + std::to_string(count);
    return {};
}

bool NavGeometry::Add(std::string_view source, std::span<const Vector3> vertices,
                      std::span<const int> triangles, bool walkable) {
    if (std::string problem = Check(vertices, triangles); !problem.empty()) {
        Log::Error("Navigation geometry '" + std::string(source) + "' skipped: " + problem);
        return false;
    }
    // Check bounds one source alone; this bounds the sum.
    if (vertexCount() + vertices.size() >
        static_cast<size_t>(std::numeric_limits<int>::max() / 3)) {
        Log::Error("Navigation geometry '" + std::string(source) +
                   "' skipped: the level has too many vertices");
        return false;
    }
    // Must be read before the coordinates grow. With 4 vertices already stored, a source's
    // triangle 0, 1, 2 becomes 4, 5, 6.
    const int base = vertexCount();
    coordinates_.reserve(coordinates_.size() + vertices.size() * 3);
    for (const Vector3& v : vertices) coordinates_.insert(coordinates_.end(), {v.x, v.y, v.z});
    triangles_.reserve(triangles_.size() + triangles.size());
    for (int index : triangles) triangles_.push_back(base + index);
    // One flag per triangle, not per index; triangleCount() is the length of this array.
    walkable_.insert(walkable_.end(), triangles.size() / 3, walkable ? 1 : 0);
    return true;
}

}  // namespace engine
