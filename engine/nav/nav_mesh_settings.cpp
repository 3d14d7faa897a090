/*
 * Hands each setting to the field visitor under a string name and registers the component. Nothing
 * is range-checked here; Navigation::Build judges the values when it makes a mesh.
 */
#include "engine/nav/nav_mesh_settings.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace engine {

void NavMeshSettings::VisitFields(FieldVisitor& v) {
    v("agentRadius", build.agentRadius);
    v("agentHeight", build.agentHeight);
    v("agentMaxClimb", build.agentMaxClimb);
    v("agentMaxSlope", build.agentMaxSlope);
    v("cellSize", build.cellSize);
    v("cellHeight", build.cellHeight);
    v("minRegionArea", build.minRegionArea);
    v("tileSize", build.tileSize);
    v("maxAgents", maxAgents);
}

ENGINE_COMPONENT(NavMeshSettings);

}  // namespace engine
