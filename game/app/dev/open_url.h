#pragma once
// A link opener for a button: OpenUrld opens `url` in the system browser through the
// engine, which takes only web addresses (http and https) and never runs a shell.

#include <string>

#include "engine/core/component.h"
#include "engine/core/editor_commands.h"

namespace tharnvale {

class OpenUrl final : public engine::Component, public engine::EditorCommandSource {
public:
    std::string url;

    // False when the address was refused.
    bool OpenUrld();
    std::vector<Command> EditorCommands() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
