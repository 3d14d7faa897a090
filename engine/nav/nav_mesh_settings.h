#pragma once
// Per-scene navigation settings, placed on any object of the scene. The first active one
// found when the mesh is built wins; without one the defaults apply.

#include "engine/core/component.h"
#include "engine/nav/nav_build_settings.h"

namespace engine {

class NavMeshSettings : public Component {
public:
    NavBuildSettings build;
    // Agents that can move at once; more are refused with an error. Does not change the mesh.
    int maxAgents = 256;

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace engine
