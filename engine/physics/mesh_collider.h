#pragma once
// Mesh collider, in the object's local space. Not `convex`: a static triangle mesh, a
// surface hit from both sides (nothing is "inside" it, and two triangle meshes never touch
// each other). `convex`: the convex hull of the vertices (triangles are not needed), a
// solid like a box; the camera's lock-on wedge is one, built from eight points.

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

namespace physics_detail {
struct MeshData;
}

class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    bool convex() const { return convex_; }
    void SetConvex(bool value);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // Three indices per triangle. A list that is not whole triangles, an index out of range
    // or a non-finite vertex is refused with a logged error and false, and the collider
    // keeps its mesh. An empty mesh is allowed: the collider then touches nothing.
    bool SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles = {});

    void VisitFields(FieldVisitor& visitor) override;

    // Why the mesh is unusable, or empty when it is fine.
    static std::string Validate(const std::vector<Vector3>& vertices,
                                const std::vector<int>& triangles, bool convex);

protected:
    void BuildShape(physics_detail::ColliderBody& body, const Vector3& scale) const override;
    Vector3 localCenter() const override { return Vector3::zero(); }

private:
    void MeshChanged();

    bool convex_ = false;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    // Bullet's copy of the mesh, built once per mesh and shared by every scale it is used at.
    std::unique_ptr<physics_detail::MeshData> data_;
};

}  // namespace engine
