/*
 * Hands the stored address to the engine as it stands and returns the engine's answer; the editor
 * command makes the same call and drops that answer.
 */
#include "game/app/dev/open_url.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/platform.h"

namespace tharnvale {

bool OpenUrl::OpenUrld() {
    return engine::Application::OpenURL(url);
}

std::vector<engine::EditorCommandSource::Command> OpenUrl::EditorCommands() {
    return {{"OpenUrld", [this] { OpenUrld(); }}};
}

void OpenUrl::VisitFields(engine::FieldVisitor& v) {
    v("url", url);
}

ENGINE_COMPONENT(OpenUrl);

}  // namespace tharnvale
