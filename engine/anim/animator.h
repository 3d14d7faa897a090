#pragma once
// Plays an animator controller on a scene object: parameters, layers, the state machine of
// each layer, clip events, root motion, state hooks and the inverse-kinematics pass.
//
// Each update (Animators runs them; Advance does one by hand):
//  1. Play and CrossFade requests, then each layer's state machine: clips advance by the
//     step times `speed`, clip events are crossed, at most one transition starts.
//  2. State hooks and clip events run (onAnimationEvent, then AnimationEventReceivers).
//  3. Root motion of layer 0: with applyRootMotion, to the first enabled RootMotionReceiver
//     on the object, else to the transform.
//  4. The inverse-kinematics pass: IK goals start at their skeleton anchors, then
//     onAnimatorIK(layer) for each layer with ikPass. With no listener it is skipped.
// Setting a parameter never moves the state machine: a trigger set now fires in the next
// update. Play and CrossFade also wait for it.
//
// Scene fields: "controller" (name under assets/animators/), "applyRootMotion",
// "updateMode" ("Normal" | "AnimatePhysics" | "UnscaledTime"), "cullingMode"
// ("AlwaysAnimate" | "CullUpdateTransforms" | "CullCompletely"), "speed", and "bones", the
// skeleton description: { "Head": "Body/Spine/Head", ... } from bone names to anchor paths
// under this object (a bone left out is looked for by its name among the descendants).

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anchor_poses.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_layer_playback.h"
#include "engine/anim/animator_parameters.h"
#include "engine/anim/animator_types.h"
#include "engine/anim/bone_poses.h"
#include "engine/anim/state_hooks.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {

class Renderer;
class RootMotionReceiver;

class Animator : public Component {
public:
    static constexpr float kKeepTime = std::numeric_limits<float>::quiet_NaN();

    static int StringToHash(std::string_view name) { return NameHash(name); }

    Animator();
    ~Animator() override;

    // Controller. A new controller starts every layer at its default state with the
    // controller's default parameters and weights.
    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const {
        return controller_;
    }
    void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);
    // Through Animators::Controller; false (and the old controller kept) when it fails.
    bool SetRuntimeAnimatorController(std::string_view name);
    bool isInitialized() const { return controller_ != nullptr; }
    // Finds the skeleton anchors again and restarts the controller as a swap does.
    void Rebind();
    // Makes ready what its first culled update would otherwise ask the heap for in the middle
    // of play: the list of the renderers on it and below it, which it keeps and finds again
    // as they change. Call it once the body under it is whole (its weapon in hand).
    void Prepare() const { RenderersBelow(); }
    // How many renderers the list of Prepare has room for (for tests).
    size_t renderersRoom() const { return renderers_.capacity(); }

    // Parameters, by name or by StringToHash id. Unknown names and wrong kinds are warned
    // about once and change nothing.
    void SetFloat(std::string_view name, float value) {
        params_.SetFloat(NameHash(name), name, value);
    }
    void SetFloat(int id, float value) { params_.SetFloat(id, {}, value); }
    // Smooths towards value over about dampTime seconds (a critically damped spring whose
    // speed is kept between calls); deltaTime is the caller's step. A damp time of 0 or
    // less sets the value outright.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
        params_.SetFloatDamped(NameHash(name), name, value, dampTime, deltaTime);
    }
    void SetFloat(int id, float value, float dampTime, float deltaTime) {
        params_.SetFloatDamped(id, {}, value, dampTime, deltaTime);
    }
    float GetFloat(std::string_view name) const { return params_.GetFloat(NameHash(name), name); }
    float GetFloat(int id) const { return params_.GetFloat(id, {}); }
    void SetInteger(std::string_view name, int value) {
        params_.SetInt(NameHash(name), name, value);
    }
    void SetInteger(int id, int value) { params_.SetInt(id, {}, value); }
    int GetInteger(std::string_view name) const { return params_.GetInt(NameHash(name), name); }
    int GetInteger(int id) const { return params_.GetInt(id, {}); }
    void SetBool(std::string_view name, bool value) {
        params_.SetBool(NameHash(name), name, value);
    }
    void SetBool(int id, bool value) { params_.SetBool(id, {}, value); }
    // Also reads a trigger: true while it waits to be consumed.
    bool GetBool(std::string_view name) const { return params_.GetBool(NameHash(name), name); }
    bool GetBool(int id) const { return params_.GetBool(id, {}); }
    void SetTrigger(std::string_view name) { params_.SetTrigger(NameHash(name), name, true); }
    void SetTrigger(int id) { params_.SetTrigger(id, {}, true); }
    void ResetTrigger(std::string_view name) { params_.SetTrigger(NameHash(name), name, false); }
    void ResetTrigger(int id) { params_.SetTrigger(id, {}, false); }
    bool HasParameter(int id) const { return params_.Has(id); }
    int parameterCount() const;

    // Layers. Layer 0 is the base: its weight is reported but its states always play fully.
    int layerCount() const { return static_cast<int>(layers_.size()); }
    // -1 when no layer has that name.
    int GetLayerIndex(std::string_view name) const;
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // States. While a transition runs, "current" is the state it leaves.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateId) const;

    // Layer -1 takes the first layer that has the state. With kKeepTime, Play leaves a
    // state that is already playing alone and starts any other at 0.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateId, int layer = -1, float normalizedTime = kKeepTime);
    // Duration in lengths of the current state, and in seconds.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = 0.0f);
    void CrossFade(int stateId, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = 0.0f);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1,
                              float normalizedTimeOffset = 0.0f);
    void CrossFadeInFixedTime(int stateId, float seconds, int layer = -1,
                              float normalizedTimeOffset = 0.0f);

    // Playback settings, read at each update.
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    bool applyRootMotion = false;

    // Runs one update of deltaTime seconds now (tests, tools; Animators calls it too).
    void Advance(float deltaTime);
    // World-space root motion of the last update, applied or not.
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }
    // A renderer on this object or below it is visible (what culling looks at).
    bool HasVisibleRenderer() const;

    // Clip events by name, then AnimationEventReceivers on the object.
    Event<const std::string&> onAnimationEvent;
    // Once per update for each layer whose ikPass is set, with the layer index.
    Event<int> onAnimatorIK;
    // Hooks for states whose name, "Layer.State" path, tag or behaviour name is `key`.
    int AddStateHook(std::string key, StateHooks hooks);
    void RemoveStateHook(int id);

    // Inverse kinematics: stored and readable; nothing is solved, there are no bones.
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
        IKGoal& g = Goal(goal);
        g.position = position;
        g.positionAtAnchor = false;
    }
    Vector3 GetIKPosition(AvatarIKGoal goal) const {
        const IKGoal& g = Goal(goal);
        return g.positionAtAnchor ? g.anchor.Position() : g.position;
    }
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
        IKGoal& g = Goal(goal);
        g.rotation = rotation;
        g.rotationAtAnchor = false;
    }
    Quaternion GetIKRotation(AvatarIKGoal goal) const {
        const IKGoal& g = Goal(goal);
        return g.rotationAtAnchor ? g.anchor.Rotation() : g.rotation;
    }
    void SetIKPositionWeight(AvatarIKGoal goal, float w) {
        Goal(goal).positionWeight = Mathf::Clamp01(w);
    }
    float GetIKPositionWeight(AvatarIKGoal goal) const { return Goal(goal).positionWeight; }
    void SetIKRotationWeight(AvatarIKGoal goal, float w) {
        Goal(goal).rotationWeight = Mathf::Clamp01(w);
    }
    float GetIKRotationWeight(AvatarIKGoal goal) const { return Goal(goal).rotationWeight; }
    void SetLookAtPosition(const Vector3& position) { lookAtPosition_ = position; }
    Vector3 GetLookAtPosition() const { return lookAtPosition_; }
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);
    LookAtWeights GetLookAtWeights() const { return lookAt_; }

    // The anchor object standing in for a bone, or null when the skeleton has none.
    Transform* GetBoneTransform(HumanBodyBones bone);
    Transform* GetBoneTransform(std::string_view boneName);
    void SetBonePath(std::string boneName, std::string path);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct BoneAnchor {
        Ref<SceneObject> anchor;
        bool resolved = false;
        bool present = false;  // an anchor was found, though it may have died since
    };
    // A goal not set since the pass began reads its anchor as it stood then, worked out
    // only when read.
    struct IKGoal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
        bool positionAtAnchor = false;
        bool rotationAtAnchor = false;
        AnchorChain anchor;
    };
    IKGoal& Goal(AvatarIKGoal g) { return goals_[static_cast<size_t>(g)]; }
    const IKGoal& Goal(AvatarIKGoal g) const { return goals_[static_cast<size_t>(g)]; }

    const AnimatorLayer* Layer(int layer, const char* operation) const;
    void Request(int stateId, std::string_view label, int layer, float time, float duration,
                 bool normalizedDuration);
    void RestartController();
    void RefreshHookedStates();
    bool Dispatch(const std::shared_ptr<LifeFlag>& life);
    void ApplyRootMotion(const RootMotionDelta& rm);
    RootMotionReceiver* FindRootMotionReceiver() const;
    void RunIKPass();
    // The renderers on this object and below it, found again when the objects or the
    // components under it may have changed.
    const std::vector<const Renderer*>& RenderersBelow() const;
    Transform* ResolveBone(BoneAnchor& cached, std::string_view boneName);
    void ForgetBones();

    std::shared_ptr<const AnimatorController> controller_;
    std::string controllerName_;
    AnimatorParameters params_;
    std::vector<LayerPlayback> layers_;
    std::vector<float> weights_;

    StateHookList hooks_;
    // Per layer, per state: some hook (own or shared) matches, so notices are worth making.
    std::vector<std::vector<char>> hookedStates_;
    int hookedVersion_ = -1;
    int sharedHookedVersion_ = -1;
    std::vector<StateNotice> notices_;
    bool advancing_ = false;
    mutable bool warnedNoController_ = false;

    Vector3 deltaPosition_;
    Quaternion deltaRotation_;
    BonePoses bonePoses_;

    std::array<IKGoal, kAvatarIKGoalCount> goals_{};
    Vector3 lookAtPosition_;
    LookAtWeights lookAt_;

    std::map<std::string, std::string, std::less<>> bones_;
    // Both caches are cleared by Rebind and by new bone paths.
    std::array<BoneAnchor, kHumanBodyBoneCount> humanBones_{};
    std::map<std::string, BoneAnchor, std::less<>> otherBones_;
    bool registered_ = false;

    mutable std::vector<const Renderer*> renderers_;
    mutable uint64_t renderersSubtree_ = 0;
    mutable uint64_t renderersComponents_ = 0;
    mutable bool renderersKnown_ = false;
};

}  // namespace engine
