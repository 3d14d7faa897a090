#pragma once
// Driver-script commands on the offline store, for runs that play offline:
//
//   offline create Ann [SCENE]   a character on the offline account (stored in world SCENE,
//                                default 0); logs "offline: created Ann"
//   offline characters           logs "offline: 2 characters: Ann, Bo"

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterOfflineScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
