/*
 * Runs an animator controller on one object. Setting a controller rebuilds the parameters, layer
 * playbacks and weights; play and fade calls then go through Request to a layer's playback.
 * Advance steps the layers, which fill a list of notices and a root motion delta, then dispatches
 * the notices, moves the object, poses the bones and raises the IK callbacks, in that order.
 * Callbacks can replace the controller or destroy the animator, so the code holds its own
 * references and checks a life flag after them. Bone and renderer lookups are cached, as they
 * recur on each update.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animator_receivers.h"
#include "engine/anim/animator_types_json.h"
#include "engine/anim/animators.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace engine {

ENGINE_COMPONENT(Animator);

namespace {

// Inactive objects are collected too, since activity can change without the list being rebuilt;
// HasVisibleRenderer filters them when it asks.
void CollectRenderers(const SceneObject& object, std::vector<const Renderer*>& out) {
    for (const auto& c : object.components())
        if (auto* r = dynamic_cast<const Renderer*>(c.get())) out.push_back(r);
    for (const Transform* child : object.transform().children())
        CollectRenderers(child->gameObject(), out);
}

// Active all the way up to `top`: an object deactivated mid-propagation hides what is
// under it even before its children hear of it.
bool ActiveUpTo(const SceneObject& object, const SceneObject& top) {
    for (const SceneObject* o = &object;;) {
        if (!o->activeInHierarchy()) return false;
        if (o == &top) return true;
        const Transform* parent = o->transform().parent();
        // The root was passed without meeting `top`, so the object isn't below it.
        if (!parent) return false;
        o = &parent->gameObject();
    }
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// ---- controller ----

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
    // A null controller clears the playback but leaves controllerName_ at the last name.
    controller_ = std::move(controller);
    if (controller_) controllerName_ = controller_->name();
    RestartController();
}

// When the name isn't found, the current controller keeps running undisturbed.
bool Animator::SetRuntimeAnimatorController(std::string_view name) {
    auto controller = gameObject().engine().System<Animators>().Controller(name);
    if (!controller) return false;
    SetRuntimeAnimatorController(std::move(controller));
    return true;
}

// Brings everything derived from the controller back to its start: parameters, playbacks and
// weights. layers_ and weights_ are filled in the order of the controller's layers, so one index
// serves all three. With no controller both stay empty, which is what lets Advance test layers_
// before touching controller_.
void Animator::RestartController() {
    warnedNoController_ = false;
    // What the old controller's clips moved rests until the new ones move it.
    bonePoses_.Rest();
    params_.Reset(controller_.get(), gameObject().name());
    layers_.clear();
    weights_.clear();
    // Makes the next Advance rebuild the hooked-state table, whose shape depends on the
    // controller's layers and states.
    hookedVersion_ = -1;
    if (!controller_) return;
    layers_.resize(controller_->layers().size());
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_[i].Reset(controller_->layers()[i]);
        weights_.push_back(controller_->layers()[i].defaultWeight);
    }
    // Layer 0 is the one whose clips Advance applies to the bones.
    if (!layers_.empty()) bonePoses_.Reserve(controller_->layers()[0]);
}

// Drops the cached bones first, so bones added or renamed since the last lookup can be found, then
// starts the controller over.
void Animator::Rebind() {
    ForgetBones();
    RestartController();
}

int Animator::parameterCount() const {
    return controller_ ? static_cast<int>(controller_->parameters().size()) : 0;
}

// ---- layers and states ----

const AnimatorLayer* Animator::Layer(int layer, const char* operation) const {
    if (controller_ && layer >= 0 && layer < layerCount())
        return &controller_->layers()[static_cast<size_t>(layer)];
    // Bodies are often asked about before their controller arrives; say so once, not per call.
    if (!controller_) {
        if (!warnedNoController_)
            Log::Warning("Animator on '" + gameObject().name() + "': " + operation +
                         ": no controller yet");
        warnedNoController_ = true;
        return nullptr;
    }
    Log::Warning("Animator on '" + gameObject().name() + "': " + operation + ": no layer " +
                 std::to_string(layer));
    return nullptr;
}

int Animator::GetLayerIndex(std::string_view name) const {
    return controller_ ? controller_->FindLayer(name) : -1;
}

std::string Animator::GetLayerName(int layer) const {
    const AnimatorLayer* l = Layer(layer, "GetLayerName");
    return l ? l->name : std::string();
}

float Animator::GetLayerWeight(int layer) const {
    return Layer(layer, "GetLayerWeight") ? weights_[static_cast<size_t>(layer)] : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (Layer(layer, "SetLayerWeight")) weights_[static_cast<size_t>(layer)] = weight;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const AnimatorLayer* l = Layer(layer, "GetCurrentAnimatorStateInfo");
    return l ? layers_[static_cast<size_t>(layer)].CurrentInfo(*l, params_) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const AnimatorLayer* l = Layer(layer, "GetNextAnimatorStateInfo");
    return l ? layers_[static_cast<size_t>(layer)].NextInfo(*l, params_) : AnimatorStateInfo{};
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    return Layer(layer, "GetAnimatorTransitionInfo")
               ? layers_[static_cast<size_t>(layer)].TransitionInfo()
               : AnimatorTransitionInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return Layer(layer, "IsInTransition") && layers_[static_cast<size_t>(layer)].inTransition();
}

// Gives no warning on a bad layer or a missing controller, so Request can probe layer after layer
// with it.
bool Animator::HasState(int layer, int stateId) const {
    return controller_ && layer >= 0 && layer < layerCount() &&
           controller_->layers()[static_cast<size_t>(layer)].FindState(stateId) >= 0;
}

// Common end of the play and fade calls. A negative layer means the first one that has the state;
// a given layer must exist and have it. A request that can't be met is logged and dropped, leaving
// the playback as it was.
void Animator::Request(int stateId, std::string_view label, int layer, float time, float duration,
                       bool normalizedDuration) {
    // Calls by id pass an empty label, so the message falls back to the number.
    auto what = [&] {
        return label.empty() ? "state with id " + std::to_string(stateId)
                             : "state '" + std::string(label) + "'";
    };
    if (!controller_) {
        Log::Warning("Animator on '" + gameObject().name() + "': no controller to play " + what());
        return;
    }
    if (layer < 0) {
        // Assigning `layer` also ends the loop, through its condition. If no layer has the state
        // it stays negative, and the failure is reported below.
        for (int i = 0; i < layerCount() && layer < 0; ++i)
            if (HasState(i, stateId)) layer = i;
    } else if (!Layer(layer, "Play")) {
        return;
    }
    const AnimatorLayer* l =
        layer < 0 ? nullptr : &controller_->layers()[static_cast<size_t>(layer)];
    const int state = l ? l->FindState(stateId) : -1;
    if (state < 0) {
        Log::Warning("Animator on '" + gameObject().name() + "': no " + what() +
                     (layer < 0 ? " in any layer" : " in layer " + std::to_string(layer)));
        return;
    }
    LayerPlayback& playback = layers_[static_cast<size_t>(layer)];
    // A negative duration passes through unscaled. A normalised 0.5 while a state of length 2 is
    // current becomes 1 second.
    float seconds = duration;
    // A normalised duration counts in lengths of the state playing when the request is made.
    if (normalizedDuration && seconds > 0.0f)
        seconds *= l->states[static_cast<size_t>(playback.currentState())].length;
    playback.Request(state, time, seconds);
}

// Passes -1 as the duration, a value the fades can't produce because they clamp theirs to 0 or
// more; a play thus stays distinct from a fade of no length.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    Request(NameHash(state), state, layer, normalizedTime, -1.0f, false);
}
void Animator::Play(int stateId, int layer, float normalizedTime) {
    Request(stateId, {}, layer, normalizedTime, -1.0f, false);
}
void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer,
                         float normalizedTimeOffset) {
    Request(NameHash(state), state, layer, normalizedTimeOffset,
            Mathf::Max(0.0f, normalizedDuration), true);
}
void Animator::CrossFade(int stateId, float normalizedDuration, int layer,
                         float normalizedTimeOffset) {
    Request(stateId, {}, layer, normalizedTimeOffset, Mathf::Max(0.0f, normalizedDuration), true);
}
void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer,
                                    float normalizedTimeOffset) {
    Request(NameHash(state), state, layer, normalizedTimeOffset, Mathf::Max(0.0f, seconds), false);
}
void Animator::CrossFadeInFixedTime(int stateId, float seconds, int layer,
                                    float normalizedTimeOffset) {
    Request(stateId, {}, layer, normalizedTimeOffset, Mathf::Max(0.0f, seconds), false);
}

// ---- hooks ----

int Animator::AddStateHook(std::string key, StateHooks hooks) {
    return hooks_.Add(std::move(key), std::move(hooks));
}

void Animator::RemoveStateHook(int id) {
    hooks_.Remove(id);
}

// Keeps one flag per state, telling whether a hook on this animator or a shared one matches it.
// Matching runs again when either hook set changes version or the controller restarts; otherwise
// the table from the last update is handed to the layers. Without an Animators system the shared
// version counts as -1.
void Animator::RefreshHookedStates() {
    const Animators* shared = gameObject().engine().FindSystem<Animators>();
    const int sharedVersion = shared ? shared->hooks().version() : -1;
    if (hookedVersion_ == hooks_.version() && sharedHookedVersion_ == sharedVersion) return;
    hookedVersion_ = hooks_.version();
    sharedHookedVersion_ = sharedVersion;
    hookedStates_.assign(layers_.size(), {});
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayer& layer = controller_->layers()[l];
        hookedStates_[l].resize(layer.states.size(), 0);
        for (size_t s = 0; s < layer.states.size(); ++s)
            hookedStates_[l][s] = hooks_.AnyMatch(layer.states[s]) ||
                                  (shared && shared->hooks().AnyMatch(layer.states[s]));
    }
}

// ---- update ----

void Animator::Advance(float deltaTime) {
    if (!controller_) return;
    // A callback calling back in here would step layers and refill notices_ in the middle of the
    // outer update.
    if (advancing_) {
        Log::Warning("Animator on '" + gameObject().name() +
                     "': Advance called from its own update");
        return;
    }
    // Time stands still for the layers here. The deltas are zeroed so that a reader doesn't take
    // the last visible update's motion for a new one.
    if (cullingMode == AnimatorCullingMode::CullCompletely && !HasVisibleRenderer()) {
        deltaPosition_ = Vector3::zero();
        deltaRotation_ = Quaternion::identity();
        return;
    }
    advancing_ = true;
    RefreshHookedStates();
    notices_.clear();
    RootMotionDelta rm;
    // Speed scales the step for all layers: 0.02 at speed 0.5 advances them by 0.01.
    const float dt = deltaTime * speed;
    // Only layer 0 gets a place to write root motion; the other layers pass null and so can't add
    // to it.
    for (size_t i = 0; i < layers_.size(); ++i) {
        const LayerStepContext ctx{controller_->layers()[i],
                                   static_cast<int>(i),
                                   dt,
                                   params_,
                                   &hookedStates_[i],
                                   &notices_,
                                   i == 0 ? &rm : nullptr};
        layers_[i].Step(ctx);
    }
    // Callbacks may destroy this animator: after each one, check before touching members.
    const std::shared_ptr<LifeFlag> life = this->life();
    if (!Dispatch(life)) return;
    ApplyRootMotion(rm);
    // In this mode the layers, notices and root motion above still run while unseen; only the bone
    // pose and the IK pass are left out.
    const bool ikCulled =
        cullingMode == AnimatorCullingMode::CullUpdateTransforms && !HasVisibleRenderer();
    // layers_ is tested again because a hook may have removed the controller during Dispatch.
    if (!ikCulled && !layers_.empty())
        bonePoses_.Apply(transform(), controller_->layers()[0], layers_[0], params_);
    if (!ikCulled) RunIKPass();
    if (life->alive) advancing_ = false;
}

// Delivers the notices in the order the layers wrote them. Returns false as soon as a callback has
// destroyed the animator; the caller must then return without touching a member.
bool Animator::Dispatch(const std::shared_ptr<LifeFlag>& life) {
    if (notices_.empty()) return true;
    // Hooks may swap the controller or add hooks; work on copies that stay valid.
    const std::shared_ptr<const AnimatorController> controller = controller_;
    // Swapping leaves notices_ empty, so nothing a callback does to that member can disturb the
    // list being walked.
    std::vector<StateNotice> notices;
    notices.swap(notices_);
    const Animators* shared = gameObject().engine().FindSystem<Animators>();
    std::vector<StateHooks> matched;
    for (const StateNotice& n : notices) {
        if (n.kind == StateNoticeKind::Event) {
            const std::string& name = *n.eventName;
            // Subscribers hear an event first, then the receivers among this object's components.
            onAnimationEvent.Raise(name);
            if (!life->alive) return false;
            const auto& components = gameObject().components();
            // Goes by index and reads the size again each time, because a receiver may add or
            // remove components and that would invalidate an iterator.
            for (size_t i = 0; i < components.size(); ++i) {
                Component* c = components[i].get();
                auto* receiver = dynamic_cast<AnimationEventReceiver*>(c);
                if (!receiver || !c->isActiveAndEnabled()) continue;
                receiver->OnAnimationEvent(name);
                if (!life->alive) return false;
            }
            continue;
        }
        const AnimatorState& state =
            controller->layers()[static_cast<size_t>(n.layer)].states[static_cast<size_t>(n.state)];
        // Hooks are copied out before any is called, so one may add or remove hooks, itself
        // included, without upsetting the loop. A hook removed during the loop can still be called
        // for the current notice. Shared hooks run before this animator's own.
        matched.clear();
        if (shared) shared->hooks().Collect(state, matched);
        hooks_.Collect(state, matched);
        for (const StateHooks& h : matched) {
            const StateHook& hook = n.kind == StateNoticeKind::Enter    ? h.onEnter
                                    : n.kind == StateNoticeKind::Update ? h.onUpdate
                                                                        : h.onExit;
            if (!hook) continue;
            hook(*this, n.info, n.layer);
            if (!life->alive) return false;
        }
    }
    notices.clear();
    if (notices_.empty()) notices_.swap(notices);  // keep the buffer for the next update
    return true;
}

// With several active receivers, the first in component order gets the motion.
RootMotionReceiver* Animator::FindRootMotionReceiver() const {
    for (const auto& c : gameObject().components())
        if (auto* r = dynamic_cast<RootMotionReceiver*>(c.get()); r && c->isActiveAndEnabled())
            return r;
    return nullptr;
}

// Turns the layer's delta from the object's space to world space and keeps it for readers, even
// when applyRootMotion is off. The rotation is read once, before anything moves, so position and
// yaw both start from the same facing.
void Animator::ApplyRootMotion(const RootMotionDelta& rm) {
    const Quaternion rotation = transform().rotation();
    deltaPosition_ = rotation * rm.position;
    deltaRotation_ =
        rm.yaw != 0.0f ? Quaternion::AngleAxis(rm.yaw, Vector3::up()) : Quaternion::identity();
    if (!applyRootMotion || (rm.position == Vector3::zero() && rm.yaw == 0.0f)) return;
    // A receiver takes over the movement entirely: the object isn't moved here as well.
    if (RootMotionReceiver* receiver = FindRootMotionReceiver()) {
        receiver->ApplyRootMotion(deltaPosition_, deltaRotation_);
        return;
    }
    transform().SetPosition(transform().position() + deltaPosition_);
    // Multiplying from the left turns the object about the world's up axis, not about its own
    // tilted one.
    if (rm.yaw != 0.0f) transform().SetRotation(deltaRotation_ * rotation);
}

void Animator::RunIKPass() {
    // No one to move the goals: the pass would only read the skeleton (and the goals keep
    // where the last pass left them).
    if (!controller_ || onAnimatorIK.Empty()) return;
    // Layers that ask for IK are looked for first, to avoid four bone lookups when there are none.
    bool any = false;
    for (const AnimatorLayer& l : controller_->layers()) any = any || l.ikPass;
    if (!any) return;
    // Goals start each pass where the animated pose puts them: at their anchors.
    static constexpr HumanBodyBones kGoalBones[kAvatarIKGoalCount] = {
        HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot, HumanBodyBones::LeftHand,
        HumanBodyBones::RightHand};
    for (int g = 0; g < kAvatarIKGoalCount; ++g) {
        const Transform* anchor = GetBoneTransform(kGoalBones[g]);
        IKGoal& goal = goals_[static_cast<size_t>(g)];
        // A missing bone falls back to the animator's own transform, so each goal has an anchor.
        // Capturing here, before the callbacks, keeps the animated pose even if an earlier
        // callback moves the bones.
        goal.anchor.Capture(anchor ? *anchor : transform());
        goal.positionAtAnchor = true;
        goal.rotationAtAnchor = true;
    }
    const std::shared_ptr<LifeFlag> life = this->life();
    // The loop finishes over the layers it began with, even if a callback swaps the controller.
    const std::shared_ptr<const AnimatorController> controller = controller_;
    for (size_t i = 0; i < controller->layers().size(); ++i) {
        if (!controller->layers()[i].ikPass) continue;
        onAnimatorIK.Raise(static_cast<int>(i));
        if (!life->alive) return;
    }
}

// The list is rebuilt when either stamp differs from the one it was built under: one follows the
// transforms below, the other the engine's components. Both are needed, since a renderer can be
// added to an object without the hierarchy changing. The pointers are not owned, so use them
// before anything can destroy a component.
const std::vector<const Renderer*>& Animator::RenderersBelow() const {
    // Culling asks every update; walking the whole skeleton for the few renderers on it
    // each time is what this saves.
    const uint64_t subtree = transform().subtreeStamp();
    const uint64_t components = gameObject().engine().componentStamp();
    if (!renderersKnown_ || renderersSubtree_ != subtree || renderersComponents_ != components) {
        renderers_.clear();
        CollectRenderers(gameObject(), renderers_);
        renderersSubtree_ = subtree;
        renderersComponents_ = components;
        renderersKnown_ = true;
    }
    return renderers_;
}

// One renderer is enough. An inactive animator object counts as unseen without looking at the
// list.
bool Animator::HasVisibleRenderer() const {
    const SceneObject& self = gameObject();
    if (!self.activeInHierarchy()) return false;
    for (const Renderer* r : RenderersBelow())
        if (r->isVisible() && ActiveUpTo(r->gameObject(), self)) return true;
    return false;
}

// ---- inverse kinematics and skeleton ----

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    // Each weight is held to the range 0 to 1, so 1.5 is stored as 1.
    lookAt_ = {Mathf::Clamp01(weight), Mathf::Clamp01(bodyWeight), Mathf::Clamp01(headWeight),
               Mathf::Clamp01(eyesWeight), Mathf::Clamp01(clampWeight)};
}

// Resolves a bone and remembers the answer, a miss included. A bone that was found and whose
// object has since been destroyed is searched for again, because its reference then reads as null
// while `present` is still set.
Transform* Animator::ResolveBone(BoneAnchor& cached, std::string_view boneName) {
    // A bone that is not there stays missing until Rebind: searching every pass is slow.
    if (!cached.resolved || (cached.present && !cached.anchor)) {
        // A name with an entry in bones_ is looked up by that path alone; the search by name
        // through the hierarchy is for unmapped names.
        auto mapped = bones_.find(boneName);
        Transform* t = mapped != bones_.end() ? transform().Find(mapped->second)
                                              : transform().FindDeep(boneName);
        cached = {t ? Ref<SceneObject>(t->gameObject()) : Ref<SceneObject>(), true, t != nullptr};
    }
    SceneObject* anchor = cached.anchor.get();
    return anchor ? &anchor->transform() : nullptr;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
    const auto i = static_cast<size_t>(bone);
    // The cast makes a negative value huge, so this one test covers both ends of the range.
    if (i >= humanBones_.size()) return nullptr;
    BoneAnchor& cached = humanBones_[i];
    // Found (or missed) before and still standing: the IK pass asks for four every update.
    if (cached.resolved && !cached.present) return nullptr;
    if (cached.resolved)
        if (SceneObject* anchor = cached.anchor.get()) return &anchor->transform();
    return ResolveBone(cached, HumanBodyBoneName(bone));
}

Transform* Animator::GetBoneTransform(std::string_view boneName) {
    if (boneName.empty()) return nullptr;
    // A name that belongs to a human bone goes to the overload above, so both ways of asking share
    // one cache entry.
    for (int b = 0; b < kHumanBodyBoneCount; ++b)
        if (HumanBodyBoneName(static_cast<HumanBodyBones>(b)) == boneName)
            return GetBoneTransform(static_cast<HumanBodyBones>(b));
    // Other names get an entry on first use, and the key string is built only then. Names that
    // match nothing keep theirs too, until ForgetBones.
    auto it = otherBones_.find(boneName);
    if (it == otherBones_.end())
        it = otherBones_.emplace(std::string(boneName), BoneAnchor{}).first;
    return ResolveBone(it->second, boneName);
}

// All cached bones are dropped, since the new path may change what a name, already found or
// missed, leads to.
void Animator::SetBonePath(std::string boneName, std::string path) {
    bones_[std::move(boneName)] = std::move(path);
    ForgetBones();
}

void Animator::ForgetBones() {
    humanBones_.fill(BoneAnchor{});
    otherBones_.clear();
}

// ---- lifecycle ----

void Animator::VisitFields(FieldVisitor& v) {
    // Writing takes the name from the controller in use. Reading only stores the name; Awake is
    // what looks it up.
    if (!v.reading() && controller_) controllerName_ = controller_->name();
    v("controller", controllerName_);
    v("applyRootMotion", applyRootMotion);
    v("updateMode", updateMode);
    v("cullingMode", cullingMode);
    v("speed", speed);
    v("bones", bones_);
    // The paths in bones_ may have changed, so answers found under the old ones can't be kept.
    if (v.reading()) ForgetBones();
}

// A controller set before Awake takes precedence over the stored name.
void Animator::Awake() {
    if (!controller_ && !controllerName_.empty()) SetRuntimeAnimatorController(controllerName_);
}

void Animator::OnEnable() {
    gameObject().engine().System<Animators>().Register(*this);
    registered_ = true;
}

void Animator::OnDisable() {
    // Bones are put to rest first, whether or not the animator was registered.
    bonePoses_.Rest();
    if (!registered_) return;
    registered_ = false;
    // The system may already be gone when the object is disabled, hence the lookup that can return
    // null.
    if (auto* system = gameObject().engine().FindSystem<Animators>()) system->Unregister(*this);
}

}  // namespace engine
