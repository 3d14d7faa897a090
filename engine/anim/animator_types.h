#pragma once
// Small value types shared by the animator, its controllers and the code that drives them.

#include <string_view>

#include "engine/core/name_hash.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// The type's name as controller files write it.
inline const char* AnimatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "Float";
        case AnimatorParameterType::Int:
            return "Int";
        case AnimatorParameterType::Bool:
            return "Bool";
        case AnimatorParameterType::Trigger:
            return "Trigger";
    }
    return "?";
}

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

enum class AnimatorUpdateMode {
    Normal,          // each frame, after Update, on scaled time
    AnimatePhysics,  // each physics step, on the fixed step
    UnscaledTime,    // each frame, after Update, ignoring the time scale
};

enum class AnimatorCullingMode {
    AlwaysAnimate,
    CullUpdateTransforms,  // off screen: the state machine runs, the inverse-kinematics pass not
    CullCompletely,        // off screen: nothing advances
};

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
inline constexpr int kAvatarIKGoalCount = 4;

// Bones a skeleton description may name; each maps to an anchor object under the animator.
enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftHand,
    RightHand,
    LeftFoot,
    RightFoot,
    LeftEye,
    RightEye,
};
inline constexpr int kHumanBodyBoneCount = 13;
std::string_view HumanBodyBoneName(HumanBodyBones bone);

// What GetCurrentAnimatorStateInfo and friends report about one playing state.
struct AnimatorStateInfo {
    int fullPathHash = 0;   // hash of "Layer Name.State Name"
    int shortNameHash = 0;  // hash of "State Name"
    int tagHash = 0;        // hash of the tag ("" when untagged)
    // Whole loops count up: 2.25 is a quarter into the third loop. Non-looping states keep
    // counting past 1 while they hold their last pose.
    float normalizedTime = 0.0f;
    float length = 0.0f;  // clip seconds at speed 1
    float speed = 1.0f;
    float speedMultiplier = 1.0f;
    bool loop = false;

    int nameHash() const { return fullPathHash; }
    // Either the short name or the "Layer.State" path.
    bool IsName(std::string_view name) const {
        const int h = NameHash(name);
        return h == shortNameHash || h == fullPathHash;
    }
    bool IsTag(std::string_view tag) const { return NameHash(tag) == tagHash; }
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0.0f;  // progress of the blend, 0..1
    float duration = 0.0f;        // seconds
    bool anyState = false;
};

// Weights of the look-at, as SetLookAtWeight takes them.
struct LookAtWeights {
    float weight = 0.0f;
    float body = 0.0f;
    float head = 1.0f;
    float eyes = 0.0f;
    float clamp = 0.5f;
    friend bool operator==(const LookAtWeights&, const LookAtWeights&) = default;
};

}  // namespace engine
