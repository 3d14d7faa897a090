#pragma once
// Makes one instance of each template named in `x` (editor command or button WQE), under
// the scene's root. An unknown template is logged and skipped.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/editor_commands.h"

namespace tharnvale {

class BrokenPrefabInstanciated final : public engine::Component,
                                       public engine::EditorCommandSource {
public:
    std::vector<std::string> x;

    void WQE();
    std::vector<Command> EditorCommands() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A marker a scene may carry for developer cheats; it does nothing.
class Cheats final : public engine::Component {};

}  // namespace tharnvale
