/*
 * Reads and writes a component's local triangles and hands them over in world space when a mesh is
 * built. CollectNavMeshGeometry visits the enabled components, and AppendTo transforms their
 * vertices and settles the winding. Loading checks only the kind of each list element; index
 * ranges are left to NavGeometry::Add.
 */
#include "engine/nav/nav_mesh_geometry.h"

#include <string>
#include <type_traits>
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

// A list passes through a JSON value and is checked element by element, with an error that
// says what was expected rather than what the JSON library tripped over.
template <class T>
void VisitList(FieldVisitor& v, const char* name, std::vector<T>& list, const char* expected) {
    Json json = Json::array();
    for (const T& element : list) json.push_back(element);
    v(name, json);
    if (!v.reading()) return;
    const std::string error = std::string("field '") + name + "': expected " + expected;
    if (!json.is_array()) throw FieldError(error);
    // Filled apart from the member, so an element that fails leaves the old list untouched.
    std::vector<T> read;
    read.reserve(json.size());
    for (const Json& element : json) {
        // get<int> would quietly cut 1.5 down to 1, so whole numbers are asked for explicitly.
        if (std::is_integral_v<T> && !element.is_number_integer()) throw FieldError(error);
        try {
            read.push_back(element.get<T>());
        } catch (const nlohmann::json::exception&) {
            throw FieldError(error);
        }
    }
    list = std::move(read);
}

}  // namespace

void NavMeshGeometry::VisitFields(FieldVisitor& v) {
    VisitList(v, "vertices", vertices, "a list of [x, y, z] points");
    VisitList(v, "triangles", triangles, "a list of vertex indices");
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
    // The triple product has the sign of the transform's determinant. A scale of (-1, 1, 1) makes
    // it negative and flips the triangles; (-1, -1, 1) mirrors twice, stays positive and needs no
    // flip.
    if (Vector3::Dot(Vector3::Cross(x, y), z) >= 0.0f)
        return geometry.Add(PathOf(t), world, triangles, walkable);
    std::vector<int> flipped = triangles;
    // Swapping two corners reverses the winding: 0, 1, 2 becomes 0, 2, 1. An incomplete last
    // triangle is passed over and left for Add to reject.
    for (size_t i = 0; i + 2 < flipped.size(); i += 3) std::swap(flipped[i + 1], flipped[i + 2]);
    return geometry.Add(PathOf(t), world, flipped, walkable);
}

void CollectNavMeshGeometry(const Engine& engine, NavGeometry& geometry) {
    // The result is ignored on purpose of the loop: Add has logged a malformed source, and the
    // others still take part.
    for (const NavMeshGeometry* source : engine.FindAll<NavMeshGeometry>())
        if (source->enabled()) source->AppendTo(geometry);
}

ENGINE_COMPONENT(NavMeshGeometry);

}  // namespace engine
