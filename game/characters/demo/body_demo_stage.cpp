/*
 * Logs the ready line only when the character content could be prepared; otherwise the errors from
 * that call are the only sign.
 */
#include "game/characters/demo/body_demo_stage.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/characters/demo/character_content.h"

namespace tharnvale {

void BodyDemoStage::Awake() {
    if (EnsureCharacterContent(gameObject().engine())) engine::Log::Info("Body demo ready");
}

ENGINE_COMPONENT(BodyDemoStage);

}  // namespace tharnvale
