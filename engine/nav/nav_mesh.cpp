/*
 * Static entry points that pass their arguments on to the Navigation system of the current engine
 * and return its answer, keeping no state of their own.
 */
#include "engine/nav/nav_mesh.h"

#include <utility>

namespace engine {
namespace {

// Looked up again on each call, so a query goes to whichever engine is current at that moment.
Navigation& Current() {
    return Engine::Current().System<Navigation>();
}

}  // namespace

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance,
                             int areaMask) {
    return Current().SamplePosition(source, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask,
                            NavMeshPath& path) {
    return Current().CalculatePath(source, target, areaMask, path);
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) {
    return Current().Raycast(source, target, hit, areaMask);
}

int NavMesh::AddGeometryProvider(NavGeometryProvider provider) {
    // The parameter is this function's own object, so it can be moved on.
    return Current().AddGeometryProvider(std::move(provider));
}

void NavMesh::RemoveGeometryProvider(int id) {
    Current().RemoveGeometryProvider(id);
}

bool NavMesh::Build() {
    return Current().Build();
}

}  // namespace engine
