#pragma once
// An animator controller: the parameters, layers, states and transitions an Animator plays.
// Controllers are data, read from assets/animators/NAME.json, and shared read-only by every
// animator that plays them.
//
// {
//   "parameters": [
//     { "name": "ATTACK", "type": "Trigger" },
//     { "name": "STATE", "type": "Int", "default": 0 },          // "default" optional
//     { "name": "VERTICAL", "type": "Float", "default": 0.0 },
//     { "name": "SPELL REALISED", "type": "Bool", "default": false }
//   ],
//   "layers": [                                   // at least one; layer 0 is the base
//     { "name": "Base Layer",
//       "weight": 1,                              // default 1 for layer 0, else 0
//       "ikPass": true,                           // raise onAnimatorIK for this layer
//       "defaultState": "Idle",                   // default: the first state
//       "states": [
//         { "name": "Idle",
//           "tag": "Movement",                    // default ""
//           "length": 1.2,                        // clip seconds, >= 0.001, default 1
//           "speed": 1,                           // default 1; -1000..1000, may be negative
//           "speedParameter": "MoveSpeed",        // a Float parameter multiplying speed
//           "loop": true,                         // default false
//           "behaviours": ["StreamSync"],         // hook names (see Animator::AddStateHook)
//           "events": [ { "name": "StepR", "time": 0.25 } ],      // normalised 0..1
//           "rootMotion": { "x": CURVE, "y": CURVE, "z": CURVE, "yaw": CURVE },
//           "bones": [ { "path": "Spine/Hand.R", "x": CURVE, "y": CURVE, "z": CURVE,
//                        "pitch": CURVE, "yaw": CURVE, "roll": CURVE } ],
//           "transitions": [ TRANSITION, ... ] } ],
//       "anyStateTransitions": [ TRANSITION, ... ] } ]
// }
// TRANSITION:
//   { "to": "Attack",
//     "conditions": [ { "parameter": "ATTACK", "mode": "If" },
//                     { "parameter": "STATE", "mode": "Equals", "threshold": 2 } ],
//     "hasExitTime": true,        // default: true when "exitTime" is given
//     "exitTime": 0.9,            // normalised source time, default 1
//     "duration": 0.1,            // default 0
//     "fixedDuration": true,      // duration in seconds (default) or in source lengths
//     "offset": 0,                // normalised start time of the destination
//     "canTransitionToSelf": true // any-state transitions only, default true
//   }
// Modes: "If" / "IfNot" take a Bool or Trigger; "Greater" / "Less" a Float or Int;
// "Equals" / "NotEqual" an Int. A transition needs a condition or an exit time.
// Root-motion CURVEs (AnimationCurve JSON) give, over normalised clip time, the offset of
// the root from where the clip started: x, y, z in the body's own frame (z forward) and yaw
// in degrees. Every key is checked; an error names the file and the field.
// Bone CURVEs, also over normalised clip time, move a node below the animator's object (by
// its path from there) away from where it rests: x, y, z added to its local position, and
// pitch, yaw, roll (degrees) turning it from its resting local rotation. A curve left out
// keeps that part at rest; a bone no state names is never touched.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_curve.h"
#include "engine/anim/animator_types.h"

namespace engine {

class Assets;

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = -1;  // index into the controller's parameters
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = -1;  // state index in the same layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    bool fixedDuration = true;
    float offset = 0.0f;
    bool canTransitionToSelf = true;
};

struct AnimationEventKey {
    std::string name;
    float time = 0.0f;  // normalised clip time
};

struct RootMotionCurves {
    AnimationCurve x, y, z, yaw;
    bool HasPosition() const { return !x.empty() || !y.empty() || !z.empty(); }
    bool HasRotation() const { return !yaw.empty(); }
};

struct BoneCurves {
    std::string path;
    AnimationCurve x, y, z, pitch, yaw, roll;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    int fullPathHash = 0;
    std::string tag;
    int tagHash = 0;
    float length = 1.0f;
    float speed = 1.0f;
    int speedParameter = -1;  // a Float parameter, or -1
    bool loop = false;
    std::vector<std::string> behaviours;
    std::vector<int> behaviourHashes;
    std::vector<AnimationEventKey> events;  // sorted by time
    RootMotionCurves rootMotion;
    bool hasRootMotion = false;
    std::vector<BoneCurves> bones;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    bool ikPass = false;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    // Index of the state with that short-name or full-path hash, or -1.
    int FindState(int hash) const;
};

class AnimatorController {
public:
    // Null with `error` set ("<source>: <field path>: <what>") when the JSON is malformed.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& json,
                                                              std::string name,
                                                              std::string_view source,
                                                              std::string* error);
    // Reads assets/animators/<name>.json.
    static std::shared_ptr<const AnimatorController> Load(const Assets& assets,
                                                          std::string_view name,
                                                          std::string* error);

    const std::string& name() const { return name_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }

    // Index of the parameter with that hash, or -1.
    int FindParameter(int hash) const;
    int FindLayer(std::string_view name) const;

private:
    friend class AnimatorControllerReader;
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    std::vector<std::pair<int, int>> parameterByHash_;  // (hash, index), sorted by hash
};

}  // namespace engine
