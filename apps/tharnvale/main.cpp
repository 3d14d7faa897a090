// Tharnvale: the game's executable. Headless for now; see --help.

#include "engine/core/engine.h"
#include "engine/runner/runner.h"
#include "engine/ui/ui_events.h"
#include "game/characters/demo/body_script_commands.h"

int main(int argc, char** argv) {
    return engine::RunGameMain(argc, argv, [](engine::Engine& engine) {
        // Pointer events reach the widgets, and scripts may press and check them.
        engine.System<engine::UIEvents>();
        // Scripts may build and dress bodies and count what is out of the pool.
        engine.System<tharnvale::BodyScriptCommands>();
    });
}
