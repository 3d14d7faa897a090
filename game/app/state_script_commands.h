#pragma once
// Driver-script commands for the game states, the scenes and the world entry:
//
//   expect-state NAME [loaded]   the current game state is NAME (and its load completed)
//   expect-scene NAME            the active scene is NAME
//   request-state NAME [force]   asks the application object for the state, as a window or
//                                a failure would (force: reload it when it is current)
//   teleport KEY                 the entity manager's teleport to the check point KEY
//   expect-player near X Y Z [R] the player's character is within R (default 0.5) of the point
//   expect-player alive|dead     the player's character is dead (from its first death signal
//                                on, a fall's included) or alive
//
// A failed expectation ends the run with status 1 and names what was expected and seen.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterStateScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
