/*
 * Instantiates the templates named in `x` when the WQE command runs. A name that fails does not
 * stop the loop, and a name listed twice gives two instances.
 */
#include "game/app/dev/broken_prefab_instanciated.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace tharnvale {

void BrokenPrefabInstanciated::WQE() {
    for (const std::string& name : x)
        if (!gameObject().engine().scenes().Instantiate(name))
            engine::Log::Error("BrokenPrefabInstanciated: no template '" + name + "'");
}

std::vector<engine::EditorCommandSource::Command> BrokenPrefabInstanciated::EditorCommands() {
    // The command captures this component by pointer, so it must not be run after the component is
    // gone.
    return {{"WQE", [this] { WQE(); }}};
}

void BrokenPrefabInstanciated::VisitFields(engine::FieldVisitor& v) {
    v("x", x);
}

ENGINE_COMPONENT(BrokenPrefabInstanciated);
ENGINE_COMPONENT(Cheats);

}  // namespace tharnvale
