/*
 * Logs and loads kScene on start; the std::string is needed because two character pointers cannot
 * be joined with +.
 */
#include "game/app/dev/fake_start.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace tharnvale {

void FakeStart::Start() {
    engine::Log::Info(std::string("FakeStart: loading ") + kScene);
    gameObject().engine().scenes().Load(kScene);
}

ENGINE_COMPONENT(FakeStart);

}  // namespace tharnvale
