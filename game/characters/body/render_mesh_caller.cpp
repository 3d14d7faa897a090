/*
 * Reports whether the mesh on the same object is visible, looking the renderer up on each call; no
 * renderer means false.
 */
#include "game/characters/body/render_mesh_caller.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

namespace tharnvale {

bool RenderMeshCaller::CurrenVisible() const {
    const engine::Renderer* renderer = gameObject().GetComponent<engine::Renderer>();
    return renderer && renderer->isVisible();
}

ENGINE_COMPONENT(RenderMeshCaller);

}  // namespace tharnvale
