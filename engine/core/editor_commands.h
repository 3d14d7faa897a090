#pragma once
// Named commands that a component offers to the editor (a context-menu entry in the
// original tools) and to scripts: `call PATH COMMAND` runs the command of that name on the
// object at PATH. A component offers them by also deriving from EditorCommandSource.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

class EditorCommandSource {
public:
    struct Command {
        std::string name;
        std::function<void()> run;
    };
    virtual ~EditorCommandSource() = default;
    virtual std::vector<Command> EditorCommands() = 0;
};

// Runs the first command of that name among the object's components; false when none
// offers it, with the names they do offer in `offered`.
bool RunEditorCommand(SceneObject& object, std::string_view name,
                      std::vector<std::string>* offered = nullptr);

}  // namespace engine
