#pragma once
// Script commands of the window manager, for runs whose subject is a window that a world
// object of another scene opens:
//   show-window NAME     shows the window exclusively, as ShowWindow(identifier) does

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterWindowScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
