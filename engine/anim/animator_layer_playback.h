#pragma once
// The state machine of one animator layer: which state plays, how far it is, and the
// transition running from it. Each Step advances the clips, reports what happened
// (entered, updated and left states, crossed clip events) and takes at most one new
// transition.
//
// Rules:
// - Transitions are only looked at inside Step, after the clips advance. Any-state
//   transitions come first, then the current state's, each list in order; the first whose
//   exit time and conditions hold starts, and the triggers its conditions test are unset.
// - While a transition runs nothing else may start; triggers set meanwhile wait for the
//   first transition that tests them after it ends.
// - An exit time below 1 is met each time the state's normalised time crosses it in a new
//   loop (looping or not); an exit time of 1 or more is met once normalised time reaches it.
// - Normalised durations count in lengths of the source clip.
// - Play and CrossFade requests wait for the next Step, like parameter changes.

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_parameters.h"
#include "engine/anim/animator_types.h"
#include "engine/core/math.h"

namespace engine {

// Root movement in the body's own frame (z forward) and a turn about up, in degrees.
struct RootMotionDelta {
    Vector3 position;
    float yaw = 0.0f;
};

enum class StateNoticeKind { Enter, Update, Exit, Event };

struct StateNotice {
    StateNoticeKind kind = StateNoticeKind::Update;
    int layer = 0;
    int state = 0;
    AnimatorStateInfo info;
    const std::string* eventName = nullptr;  // owned by the controller
};

struct LayerStepContext {
    const AnimatorLayer& layer;
    int layerIndex = 0;
    float deltaTime = 0.0f;  // the animator's step times its speed
    AnimatorParameters& parameters;
    const std::vector<char>* hookedStates = nullptr;  // per state: report enter/update/exit
    std::vector<StateNotice>* notices = nullptr;
    RootMotionDelta* rootMotion = nullptr;  // null when this layer's root motion is ignored
};

class LayerPlayback {
public:
    void Reset(const AnimatorLayer& layer);

    // A negative `seconds` plays at once; otherwise cross-fades over that many seconds.
    // `normalizedTime` NaN keeps a state that is already playing, or starts it at 0.
    void Request(int state, float normalizedTime, float seconds);

    void Step(const LayerStepContext& ctx);

    bool inTransition() const { return inTransition_; }
    AnimatorStateInfo CurrentInfo(const AnimatorLayer& layer, const AnimatorParameters& p) const {
        return Info(current_, layer, p);
    }
    AnimatorStateInfo NextInfo(const AnimatorLayer& layer, const AnimatorParameters& p) const {
        return inTransition_ ? Info(next_, layer, p) : AnimatorStateInfo{};
    }
    AnimatorTransitionInfo TransitionInfo() const;
    int currentState() const { return current_.state; }
    int nextState() const { return inTransition_ ? next_.state : -1; }

private:
    struct Playing {
        int state = -1;
        float time = 0.0f;      // normalised, whole loops included
        float prevTime = 0.0f;  // before the last advance
        bool fresh = true;      // not advanced since it was entered
    };
    struct PlayRequest {
        int state = -1;
        float normalizedTime = 0.0f;
        float seconds = -1.0f;
    };

    static AnimatorStateInfo Info(const Playing& p, const AnimatorLayer& layer,
                                  const AnimatorParameters& params);
    void ApplyRequest(const LayerStepContext& ctx);
    void Advance(Playing& p, const LayerStepContext& ctx) const;
    void Collect(Playing& p, float weight, const LayerStepContext& ctx) const;
    void Notice(StateNoticeKind kind, const Playing& p, const LayerStepContext& ctx) const;
    [[gnu::noinline]] void Report(StateNoticeKind kind, const Playing& p,
                                  const LayerStepContext& ctx) const;
    void FireEvents(const Playing& p, const LayerStepContext& ctx) const;
    bool Passes(const AnimatorTransition& t, const LayerStepContext& ctx) const;
    void Evaluate(const LayerStepContext& ctx);
    void Start(int destination, float offset, float seconds, bool anyState,
               const LayerStepContext& ctx);
    void Complete(const LayerStepContext& ctx);

    Playing current_;
    Playing next_;
    bool entered_ = false;
    bool inTransition_ = false;
    bool anyStateTransition_ = false;
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
    std::optional<PlayRequest> pending_;
    // Per any-state transition of the layer last reset to, a bool or trigger its conditions
    // test (-1 for none): with that one unset the transition cannot pass, and most of the walk
    // is one read per transition. The controller is shared and never changes once loaded.
    const AnimatorLayer* gatedLayer_ = nullptr;
    std::vector<int> gates_;
    // The distinct gates, in parameter order, when every any-state transition has one: with
    // all of them unset (as they nearly always are) no transition can pass, and the walk is
    // one read per parameter. Empty when some transition has no gate.
    std::vector<int> distinctGates_;
};

}  // namespace engine
