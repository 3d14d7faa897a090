#pragma once
// Script commands of the window manager and the settings window:
//   show-window NAME     shows the window exclusively, as ShowWindow(identifier) does (for
//                        runs whose subject is a window a world object of another scene opens)
//   check-setting FIELD VALUE [stored]
//                        fails the run unless the settings record's field holds VALUE (within
//                        0.001 for a float): the record in memory, or as stored with "stored"
//   check-quality NAME VALUE
//                        what the game set on the engine: targetFrameRate, skinWeights,
//                        lodBias, masterTextureLimit, qualityLevel, screenWidth, screenHeight
// Unknown fields and names are refused before the run, listing the known ones.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterWindowScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
