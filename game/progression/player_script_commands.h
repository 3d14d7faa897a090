#pragma once
// Script commands that play the player operations offline: create and enter a character,
// trade, equip, enchant, gain experience and gold, die, and check what the live record and
// the offline store hold. Registered by the game when a driver script runs; documented in
// README.md.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterPlayerScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
