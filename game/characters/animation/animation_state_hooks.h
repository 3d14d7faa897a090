#pragma once
// The three hooks the animation assets attach to states by name (a state lists them under
// "behaviours"):
//  - "ArmsLayerRestore", on entering: stops every weight animation of this animator's arms
//    hooks, then brings layer 1 from its weight to 1 in 0.2 s;
//  - "ArmsLayersDecreaser", on entering: stops them likewise, then takes layers 1 and 2 from
//    their weights to 0.01 in 0.2 s;
//  - "StreamSync", on every update: "FrameLayerSync" = the state's normalised time.
// The arms animations carry the animator's instance id, so one animator's hooks stop only
// their own; the animator component's layer animations carry none and are not touched.

namespace engine {
class Engine;
}

namespace tharnvale {

inline constexpr float kArmsHookSeconds = 0.2f;
inline constexpr float kArmsRestoredWeight = 1.0f;
inline constexpr float kArmsLoweredWeight = 0.01f;

// Registers the hooks with the engine's animators once; later calls do nothing.
void RegisterAnimationStateHooks(engine::Engine& engine);

}  // namespace tharnvale
