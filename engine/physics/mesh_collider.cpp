/*
 * Keeps a list of points and triangle indices and turns it into a Bullet shape, either a convex
 * hull or a triangle mesh with a search tree. Incoming lists and changes of mode pass through
 * Validate, then MeshChanged rebuilds the tree and marks the shape stale. BuildShape later makes a
 * hull, or wraps the tree, for one particular scale. MeshChanged indexes the vertices without
 * checks of its own, so it relies on Validate having run for the current mode.
 */
#include "engine/physics/mesh_collider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/hull_overlap.h"
#include "engine/physics/value_checks.h"

namespace engine {

namespace physics_detail {
// The tree keeps a pointer to `triangles`, so the order of the members matters: `bvh` is declared
// last and therefore destroyed first.
struct MeshData {
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};
}  // namespace physics_detail

using namespace physics_detail;

// Constructor and destructor are defined here because MeshData is complete only in this file, and
// the unique_ptr needs the full type to delete it.
MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

std::string MeshCollider::Validate(const std::vector<Vector3>& vertices,
                                   const std::vector<int>& triangles, bool convex) {
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!IsFinite(vertices[i])) return "vertex " + std::to_string(i) + " is not finite";
    // A hull is made from the points alone, so indices are left unchecked in this mode and a
    // convex collider may hold a list that would fail as a triangle mesh.
    if (convex) return {};
    if (triangles.size() % 3 != 0)
        return "has " + std::to_string(triangles.size()) +
               " triangle indices, not a whole number of triangles";
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // 4 vertices, index 3 passes and index 4 is reported.
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return "index " + std::to_string(i) + " (" + std::to_string(triangles[i]) +
                   ") is outside the " + std::to_string(vertices.size()) + " vertices";
    return {};
}

void MeshCollider::SetConvex(bool value) {
    if (value == convex_) return;
    // Checked against the new mode before anything changes: turning convex off brings into use
    // indices that were not checked while it was on.
    if (const std::string problem = Validate(vertices_, triangles_, value); !problem.empty()) {
        AcceptValue(*this, "mesh", problem);
        return;
    }
    convex_ = value;
    MeshChanged();
}

bool MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    // The lists are moved into the members only after they pass, so a refusal leaves the current
    // mesh as it was.
    if (!AcceptValue(*this, "mesh", Validate(vertices, triangles, convex_))) return false;
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    MeshChanged();
    return true;
}

namespace {

// Lists go through Json by hand: handing the field visitor a whole vector makes GCC 12 warn
// falsely inside nlohmann's conversion.
template <class T>
Json WriteList(const std::vector<T>& list) {
    Json out = Json::array();
    for (const T& item : list) out.push_back(Json(item));
    return out;
}

template <class T>
std::vector<T> ReadList(const Json& json, const char* field, std::vector<T> absent) {
    if (json.is_null()) return absent;
    try {
        return json.get<std::vector<T>>();
    } catch (const Json::exception& e) {
        const std::string what = e.what();
        // Drops the library's bracketed prefix: "[json.exception.type_error.302] type must be
        // array" becomes "type must be array".
        const size_t cut = what.find("] ");
        RequireField(field, cut == std::string::npos ? what : what.substr(cut + 2));
        return absent;
    }
}

}  // namespace

void MeshCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    // Mode and lists are gathered in locals because they have to be judged together: whether the
    // indices are valid depends on both the vertex count and the mode being read.
    bool convex = convex_;
    Json points;
    Json indices;
    if (!visitor.reading()) {
        points = WriteList(vertices_);
        indices = WriteList(triangles_);
    }
    visitor("convex", convex);
    visitor("vertices", points);
    visitor("triangles", indices);
    if (!visitor.reading()) return;
    std::vector<Vector3> vertices = ReadList(points, "vertices", vertices_);
    std::vector<int> triangles = ReadList(indices, "triangles", triangles_);
    RequireField("triangles", Validate(vertices, triangles, convex));
    convex_ = convex;
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    MeshChanged();
}

void MeshCollider::MeshChanged() {
    data_.reset();
    if (!convex_ && !triangles_.empty()) {
        data_ = std::make_unique<MeshData>();
        for (size_t i = 0; i < triangles_.size(); i += 3)
            data_->triangles.addTriangle(ToBt(vertices_[triangles_[i]]),
                                         ToBt(vertices_[triangles_[i + 1]]),
                                         ToBt(vertices_[triangles_[i + 2]]));
        // The tree refers to the triangle list instead of copying it, so the list is filled first
        // and must live as long as the tree.
        data_->bvh = std::make_unique<btBvhTriangleMeshShape>(&data_->triangles, true);
    }
    // A scaled shape made earlier refers to the previous tree, so the shape has to be marked stale
    // whenever data_ is replaced.
    ShapeChanged();
}

void MeshCollider::BuildShape(ColliderBody& body, const Vector3& scale) const {
    // A flattened mesh has no surface to hit, and Bullet divides by the scale of meshes.
    if (std::abs(scale.x) < 1e-6f || std::abs(scale.y) < 1e-6f || std::abs(scale.z) < 1e-6f) return;
    if (convex_) {
        if (vertices_.empty()) return;
        // The hull is given the address of the first x and a stride of one Vector3, so the
        // vertices have to lie in memory as x, y, z floats in a row.
        auto hull =
            std::make_unique<FacedHullShape>(&vertices_[0].x, static_cast<int>(vertices_.size()),
                                             static_cast<int>(sizeof(Vector3)), ToBt(scale));
        // Bullet grows a hull by its margin (4 cm by default): keep it where its points are.
        hull->setMargin(0.0f);
        body.shape = std::move(hull);
    } else if (data_) {
        // The wrapper applies the scale on top of the shared tree, so a new scale needs no
        // rebuild; it does not own the tree, which stays with data_.
        body.shape = std::make_unique<btScaledBvhTriangleMeshShape>(data_->bvh.get(), ToBt(scale));
    }
}

ENGINE_COMPONENT(MeshCollider);

}  // namespace engine
