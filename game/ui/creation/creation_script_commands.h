#pragma once
// Script commands of the creation screen:
//   check-look FIELD VALUE   fails the run unless the preview's appearance record holds
//                            VALUE: gender, skin, hair, first, second (numbers); hair-color,
//                            eye-color, shadow-color, lip-color, first-color, second-color
//                            (R,G,B,A, each 0..1); shapes (the weights, comma-separated).
//                            Numbers match within 0.003.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterCreationScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
