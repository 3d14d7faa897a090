#pragma once
// Script commands that show the movement and its animation feed in a headless run: walkers
// are bodies (a capsule controller and an animator playing the "Unarmed" controller) driven
// by CotrollableMovementComponent and AnimatorComponent exactly as characters drive them,
// each physics step ExecuteA then ExecuteB, with a stamina of their own that regenerates
// like a character's (5 every 0.1 s, 0.5 s later after a spend). The commands, for a scene
// with a floor (assets/scenes/MovementTest.json):
//
//   walker NAME X Z                 a walker standing at (X, 0, Z), facing +z, stamina 100
//   walker-stick NAME V H           hold the stick (forward/back, right/left) from now on
//   walker-sprint NAME on|off       press or release the sprint button
//   walker-lock NAME TARGET|none    lock on the scene object TARGET, or drop the lock
//   expect-walker NAME WHAT         fail unless WHAT holds now: standing, walking, running,
//                                   sprinting, not-sprinting, stamina-spent, turned-around,
//                                   circling, facing-target
//
// Each walker logs what it starts doing ("walker A: running", "walker A: turn-around -180").

namespace engine {
class Engine;
}

namespace tharnvale {

// Registers the commands with the engine's script driver; without one it does nothing.
void RegisterMovementDemoCommands(engine::Engine& engine);

}  // namespace tharnvale
