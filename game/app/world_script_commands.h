#pragma once
// Script commands that play the world objects as a player does (README, "World objects"):
//
//   walk-to X Y Z [R]          hold the movement axes toward the point, as a player steering
//                              by the camera would, until the player's character stands
//                              within R (1 by default) of it on the ground plane; the axes
//                              are let go then. Fails naming the point and where the player
//                              stands once 10 s plus a second for every 1.5 units of the way
//                              (game time) have passed.
//   prompt GUID                tap the heads-up display's prompt of that key
//   expect-prompt GUID up|down exactly one prompt of that key is up, or none
//   menu ENTRY                 press the entry of that label in the open action list
//                              (menu close: its close button, back to the display)
//   shrine-rest                press Rest in the open shrine menu
//   loot-pick                  press the button of the open loot preview
//   expect-fog INDEX standing|fight|down   the scene's fog wall at that position
//   expect-gate INDEX open|closed          the scene's gate at that position
//
// A failed expectation or press ends the run with status 1, naming what was expected and
// what was seen.

#include "engine/core/math.h"
#include "engine/runner/script.h"

namespace engine {
class Engine;
}

namespace tharnvale {

// The walk-to step toward that point, for commands that walk the player somewhere first.
engine::ScriptStep WalkPlayerTo(const engine::Vector3& target, float radius);

// Registers the commands with the engine's script driver; without one it does nothing.
void RegisterWorldScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
