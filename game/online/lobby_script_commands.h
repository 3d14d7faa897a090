#pragma once
// Driver-script command of the room lobby, for a run that must join a room only once others
// are in it (the order in which players join is the order in which a room passes on its
// master and keeps one of two NPC streams):
//   expect-lobby players N within S
//       wait up to S seconds of real time for the lobby to list a room with at least N
//       players

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterLobbyScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
