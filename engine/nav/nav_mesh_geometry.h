#pragma once
// Triangles of a scene object that the navigation mesh is built from, in the object's local
// space. Each active one in the world takes part when the mesh is built; see nav_geometry.h
// for the winding that makes a triangle a floor.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Engine;
class NavGeometry;

class NavMeshGeometry : public Component {
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    // False: the triangles only block (a wall, a table top nobody should stand on).
    bool walkable = true;

    void VisitFields(FieldVisitor& visitor) override;

    // Appends the triangles in world space under the object's path; false (and an error
    // naming the object) when they are malformed, in which case none is appended.
    bool AppendTo(NavGeometry& geometry) const;
};

// Appends every active NavMeshGeometry of the engine's world, in creation order.
void CollectNavMeshGeometry(const Engine& engine, NavGeometry& geometry);

}  // namespace engine
