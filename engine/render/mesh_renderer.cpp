/*
 * Registers MeshRenderer as a component and adds its mesh name to the base renderer's fields.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace engine {

ENGINE_COMPONENT(MeshRenderer);

void MeshRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("mesh", mesh);
}

}  // namespace engine
