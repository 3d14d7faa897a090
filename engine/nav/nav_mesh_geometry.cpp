#include "engine/nav/nav_mesh_geometry.h"

#include <string>
#include <utility>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/nav/nav_geometry.h"

namespace engine {
namespace {

std::string PathOf(const Transform& t) {
    std::string path = t.gameObject().name();
    for (const Transform* p = t.parent(); p; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}

}  // namespace

void NavMeshGeometry::VisitFields(FieldVisitor& v) {
    v("vertices", vertices);
    // Through a JSON value built one index at a time: the list is checked here, with an error
    // that says what is wrong (and GCC 12 warns wrongly about an array made in one go).
    Json list = Json::array();
    for (int index : triangles) list.push_back(index);
    v("triangles", list);
    if (v.reading()) {
        if (!list.is_array())
            throw FieldError("field 'triangles': expected a list of vertex indices");
        std::vector<int> read;
        read.reserve(list.size());
        for (const Json& index : list) {
            if (!index.is_number_integer())
                throw FieldError("field 'triangles': expected a list of vertex indices");
            read.push_back(index.get<int>());
        }
        triangles = std::move(read);
    }
    v("walkable", walkable);
}

bool NavMeshGeometry::AppendTo(NavGeometry& geometry) const {
    const Transform& t = transform();
    std::vector<Vector3> world;
    world.reserve(vertices.size());
    for (const Vector3& v : vertices) world.push_back(t.TransformPoint(v));
    // A mirroring scale turns every triangle over; wind them back so floors stay floors.
    const Vector3 x = t.TransformVector(Vector3::right());
    const Vector3 y = t.TransformVector(Vector3::up());
    const Vector3 z = t.TransformVector(Vector3::forward());
    if (Vector3::Dot(Vector3::Cross(x, y), z) >= 0.0f)
        return geometry.Add(PathOf(t), world, triangles, walkable);
    std::vector<int> flipped = triangles;
    for (size_t i = 0; i + 2 < flipped.size(); i += 3) std::swap(flipped[i + 1], flipped[i + 2]);
    return geometry.Add(PathOf(t), world, flipped, walkable);
}

void CollectNavMeshGeometry(const Engine& engine, NavGeometry& geometry) {
    for (const NavMeshGeometry* source : engine.FindAll<NavMeshGeometry>())
        if (source->enabled()) source->AppendTo(geometry);
}

ENGINE_COMPONENT(NavMeshGeometry);

}  // namespace engine
