#pragma once
// The level's static triangles, in world space, that a navigation mesh is built from.
//
// World coordinates go to Recast unchanged. Recast finds a triangle's up side with
// cross(b - a, c - a), a formula that does not depend on handedness; in our left-handed
// world it makes a triangle face up when its corners run clockwise seen from above, which
// is the engine's front-face winding. A triangle that faces down (a ceiling, or a floor
// wound the other way) is never walked on, but it still blocks like every triangle does.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class NavGeometry {
public:
    // Appends one source's triangles (three indices each). Walkable triangles become floor
    // where they are flat enough; the others only block. Malformed data (an index out of
    // range, a partial triangle, a coordinate that is not finite) is reported as an error
    // naming `source` and skipped as a whole: false, and nothing of it is kept.
    bool Add(std::string_view source, std::span<const Vector3> vertices,
             std::span<const int> triangles, bool walkable);
    // What is wrong with the data, empty when nothing is.
    static std::string Check(std::span<const Vector3> vertices, std::span<const int> triangles);

    // x, y, z of each vertex, as Recast reads them.
    const std::vector<float>& coordinates() const { return coordinates_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // One flag per triangle: 1 when its source was walkable.
    const std::vector<unsigned char>& walkable() const { return walkable_; }
    int vertexCount() const { return static_cast<int>(coordinates_.size() / 3); }
    int triangleCount() const { return static_cast<int>(walkable_.size()); }
    bool empty() const { return walkable_.empty(); }

private:
    std::vector<float> coordinates_;
    std::vector<int> triangles_;
    std::vector<unsigned char> walkable_;
};

}  // namespace engine
