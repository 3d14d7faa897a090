/*
 * Gathers the commands offered by an object's components and runs the first whose name matches, in
 * component order. When none matches, the names found are appended to the caller's list, if given.
 */
#include "engine/core/editor_commands.h"

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace engine {

bool RunEditorCommand(SceneObject& object, std::string_view name,
                      std::vector<std::string>* offered) {
    // Collected first: a command may add or remove components.
    std::vector<EditorCommandSource::Command> commands;
    for (const auto& component : object.components())
        if (auto* source = dynamic_cast<EditorCommandSource*>(component.get()))
            for (EditorCommandSource::Command& c : source->EditorCommands())
                commands.push_back(std::move(c));
    for (const EditorCommandSource::Command& c : commands) {
        if (c.name != name) continue;
        // A command without a callable still counts as found, so the result is true.
        if (c.run) c.run();
        return true;
    }
    if (offered)
        for (const EditorCommandSource::Command& c : commands) offered->push_back(c.name);
    return false;
}

}  // namespace engine
