#pragma once
// What the character code asks of every animator controller it plays: the parameters with
// their kinds, the five layers, and the states an action waits for. The animation assets
// (assets/animators/) are made to this list; CheckCharacterController names what a
// controller lacks, so a broken asset is reported when a character takes it, not found
// later as an attack that never ends.
//
// Rules of the check:
//  - every parameter below exists with its kind;
//  - layers 0 (base), 1 (arms), 2 (left arm, shield), 3 (cast while walking), 4 (bow) exist;
//  - on the base layer a state carries the tag "ONFIRE", and each of the triggers the
//    attack, parry and healing sequences fire ("ATTACK", "ATTACK SPRINT", "ATTACK DODGE",
//    "PARRY", "Healing_Grass") leads by a transition straight to a state tagged "ONFIRE",
//    since those sequences wait for the tag before their clocks start.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_types.h"

namespace engine {
class AnimatorController;
class Engine;
}  // namespace engine

namespace tharnvale {

// State tags the character code and the body's inverse kinematics read.
inline constexpr std::string_view kTagOnFire = "ONFIRE";
inline constexpr std::string_view kTagMovement = "Movement";
inline constexpr std::string_view kTagWithOutBody = "WithOutBody";
inline constexpr std::string_view kTagLossGround = "lossGround";

// Layer numbers.
inline constexpr int kBaseLayer = 0;
inline constexpr int kArmsLayer = 1;
inline constexpr int kLeftArmLayer = 2;
inline constexpr int kCastWalkLayer = 3;
inline constexpr int kBowLayer = 4;
inline constexpr int kCharacterLayerCount = 5;

// Parameters set by name rather than by a precomputed id.
inline constexpr std::string_view kParamWantChangeAngle = "WantChangeAngle";
inline constexpr std::string_view kParamAngleComparison = "AngleComparison";
inline constexpr std::string_view kParamFrameLayerSync = "FrameLayerSync";

struct AnimatorParameterSpec {
    std::string_view name;
    engine::AnimatorParameterType type;
};

// Every parameter a character controller must declare, spell triggers included.
const std::vector<AnimatorParameterSpec>& CharacterAnimatorParameters();

// The hot parameters: the movement feed writes these four at every step of every character,
// so every controller read for a character lists them first and their values sit side by
// side; the files in assets/animators/ may list them anywhere.
const std::vector<std::string>& HotAnimatorParameters();
// Tells the engine's controller reader to put the hot parameters first; idempotent, and
// called before a character's controller is read.
void UseHotParameterOrder(engine::Engine& engine);

// The triggers whose target state must carry "ONFIRE".
const std::vector<std::string_view>& OnFireTriggers();

// One line per missing name ("parameter ATTACK (Trigger)", "layer 4", "tag ONFIRE",
// "ONFIRE state for trigger PARRY"); empty when the controller has everything.
std::vector<std::string> CheckCharacterController(const engine::AnimatorController& controller);

}  // namespace tharnvale
