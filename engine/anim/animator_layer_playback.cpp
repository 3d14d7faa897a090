/*
 * Plays one layer's state machine forward in time and records what happened as notices and root
 * movement. Request stores a pending play or cross-fade, and Step applies it first, then advances
 * the clips, collects events and root motion, sends updates, finishes a transition that has run
 * its time and, with none running, looks for a new one. Start and Complete move states between
 * current_ and next_: during a transition current_ is the source and next_ the destination. Reset
 * must come first, since it picks the starting state and builds the gate lists that let Evaluate
 * skip any-state transitions. Results go out through the step context's pointers, and parameters
 * change here only when a taken transition clears its triggers.
 */
#include "engine/anim/animator_layer_playback.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A huge step over a very short looping clip would otherwise report thousands of loops.
constexpr int kMaxLoopsPerStep = 64;

// The parameter multiplies the state's own speed, so a zero freezes the clip and a negative
// product runs it backwards. Callers must allow for time that falls.
float StateSpeed(const AnimatorState& s, const AnimatorParameters& p) {
    return s.speed * (s.speedParameter >= 0 ? p.FloatAt(s.speedParameter) : 1.0f);
}

// How far the root moved between normalised times `from` and `to`, counting whole loops.
float CurveDelta(const AnimationCurve& c, float from, float to, bool loop) {
    if (c.empty()) return 0.0f;
    // Clamping makes a finished clip stand still: a step from 0.9 to 1.3 yields the curve from 0.9
    // to 1, and the next step yields nothing.
    if (!loop) return c.Evaluate(Mathf::Clamp01(to)) - c.Evaluate(Mathf::Clamp01(from));
    const float loopFrom = std::floor(from), loopTo = std::floor(to);
    float delta = c.Evaluate(to - loopTo) - c.Evaluate(from - loopFrom);
    // Each loop boundary crossed adds the curve's whole travel. With a line from 0 to 2, a step
    // from 0.8 to 1.3 gives 0.6 - 1.6 + 2 = 1. Backwards from 1.2 to 0.9 the loop count is -1,
    // giving 1.8 - 0.4 - 2 = -0.6.
    if (loopTo != loopFrom) delta += (loopTo - loopFrom) * (c.Evaluate(1.0f) - c.Evaluate(0.0f));
    return delta;
}

bool Holds(const AnimatorCondition& c, const AnimatorParameters& p) {
    auto number = [&] {
        return p.TypeAt(c.parameter) == AnimatorParameterType::Int
                   ? static_cast<float>(p.IntAt(c.parameter))
                   : p.FloatAt(c.parameter);
    };
    switch (c.mode) {
        case AnimatorConditionMode::If:
            return p.BoolAt(c.parameter);
        case AnimatorConditionMode::IfNot:
            return !p.BoolAt(c.parameter);
        case AnimatorConditionMode::Greater:
            return number() > c.threshold;
        case AnimatorConditionMode::Less:
            return number() < c.threshold;
        case AnimatorConditionMode::Equals:
            // The cast drops the threshold's fraction, so 2.7 compares as 2.
            return p.IntAt(c.parameter) == static_cast<int>(c.threshold);
        case AnimatorConditionMode::NotEqual:
            return p.IntAt(c.parameter) != static_cast<int>(c.threshold);
    }
    return false;
}

}  // namespace

void LayerPlayback::Reset(const AnimatorLayer& layer) {
    // The address is kept to recognise the layer later, so the layer has to stay in place while
    // this playback uses it.
    gatedLayer_ = &layer;
    gates_.clear();
    for (const AnimatorTransition& t : layer.anyStateTransitions) {
        int gate = -1;
        // Conditions must all hold, so one unset If parameter is enough to rule the transition
        // out. The first one found serves as its gate.
        for (const AnimatorCondition& c : t.conditions)
            if (c.mode == AnimatorConditionMode::If && c.parameter >= 0) {
                gate = c.parameter;
                break;
            }
        gates_.push_back(gate);
    }
    distinctGates_.clear();
    // A single ungated transition could pass with every gate unset, so the short list is then left
    // empty and Evaluate walks the transitions instead.
    if (std::find(gates_.begin(), gates_.end(), -1) == gates_.end()) {
        distinctGates_ = gates_;
        std::sort(distinctGates_.begin(), distinctGates_.end());
        distinctGates_.erase(std::unique(distinctGates_.begin(), distinctGates_.end()),
                             distinctGates_.end());
    }
    current_ = Playing{layer.defaultState, 0.0f, 0.0f, true};
    next_ = Playing{};
    // The Enter notice for the default state waits for the first Step, because Reset has no
    // context to report through.
    entered_ = false;
    inTransition_ = false;
    anyStateTransition_ = false;
    elapsed_ = 0.0f;
    duration_ = 0.0f;
    pending_.reset();
}

void LayerPlayback::Request(int state, float normalizedTime, float seconds) {
    // There is one slot: a second request before the next Step replaces the first.
    pending_ = PlayRequest{state, normalizedTime, seconds};
}

AnimatorStateInfo LayerPlayback::Info(const Playing& p, const AnimatorLayer& layer,
                                      const AnimatorParameters& params) {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const AnimatorState& s = layer.states[static_cast<size_t>(p.state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.tagHash = s.tagHash;
    info.normalizedTime = p.time;
    info.length = s.length;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? params.FloatAt(s.speedParameter) : 1.0f;
    info.loop = s.loop;
    return info;
}

AnimatorTransitionInfo LayerPlayback::TransitionInfo() const {
    AnimatorTransitionInfo info;
    if (!inTransition_) return info;
    info.duration = duration_;
    // A transition without duration counts as finished, which also avoids dividing by zero.
    info.normalizedTime = duration_ > 0.0f ? Mathf::Clamp01(elapsed_ / duration_) : 1.0f;
    info.anyState = anyStateTransition_;
    return info;
}

void LayerPlayback::Notice(StateNoticeKind kind, const Playing& p,
                           const LayerStepContext& ctx) const {
    // Few states are hooked: the test is kept apart from the report so that it inlines.
    if (ctx.notices && ctx.hookedStates && (*ctx.hookedStates)[static_cast<size_t>(p.state)])
        Report(kind, p, ctx);
}

void LayerPlayback::Report(StateNoticeKind kind, const Playing& p,
                           const LayerStepContext& ctx) const {
    ctx.notices->push_back({kind, ctx.layerIndex, p.state, Info(p, ctx.layer, ctx.parameters)});
}

void LayerPlayback::Advance(Playing& p, const LayerStepContext& ctx) const {
    const AnimatorState& s = ctx.layer.states[static_cast<size_t>(p.state)];
    p.prevTime = p.time;
    // Time is in clip lengths: 0.5 s at speed 2 over a 4 s clip adds 0.25. It is not wrapped or
    // clamped, since the exit-time, event and root-motion code need the whole loops.
    p.time += ctx.deltaTime * StateSpeed(s, ctx.parameters) / s.length;
}

void LayerPlayback::FireEvents(const Playing& p, const LayerStepContext& ctx) const {
    const AnimatorState& s = ctx.layer.states[static_cast<size_t>(p.state)];
    if (s.events.empty() || !ctx.notices) return;
    // Ordering the two times lets one window test serve both directions of play. The window leaves
    // out its low end, so when playing forwards an event exactly on a step boundary does not fire
    // again in the next step.
    const float lo = Mathf::Min(p.prevTime, p.time), hi = Mathf::Max(p.prevTime, p.time);
    // The first advance after entering includes its start, so an event at 0 is not lost.
    auto inWindow = [&](float t) { return (t > lo || (p.fresh && t == lo)) && t <= hi; };
    // Loops are counted in double and never converted to an integer: a speed parameter
    // may drive the time anywhere a float reaches.
    const double firstLoop = s.loop ? std::floor(static_cast<double>(lo)) : 0.0;
    const double lastLoop = s.loop ? std::floor(static_cast<double>(hi)) : 0.0;
    if (!std::isfinite(firstLoop) || !std::isfinite(lastLoop)) return;
    AnimatorStateInfo info;
    bool haveInfo = false;
    // Tries every event in each loop the step touched. From 0.9 to 1.3, an event at 0.25 misses at
    // 0.25 in loop 0 and fires at 1.25 in loop 1. Loops past the cap are dropped.
    for (int n = 0; n < kMaxLoopsPerStep && firstLoop + n <= lastLoop; ++n) {
        const double k = firstLoop + n;
        if (n > 0 && k == firstLoop + (n - 1)) break;  // too large to tell loops apart
        for (const AnimationEventKey& e : s.events) {
            if (!inWindow(static_cast<float>(k + e.time))) continue;
            // The state info is built at the first event that fires and shared by the rest, so a
            // step that crosses none pays nothing for it.
            if (!haveInfo) {
                info = Info(p, ctx.layer, ctx.parameters);
                haveInfo = true;
            }
            // The notice points at the name inside the controller's data, so it must not be used
            // after the controller is gone.
            ctx.notices->push_back(
                {StateNoticeKind::Event, ctx.layerIndex, p.state, info, &e.name});
        }
    }
}

void LayerPlayback::Collect(Playing& p, float weight, const LayerStepContext& ctx) const {
    const AnimatorState& s = ctx.layer.states[static_cast<size_t>(p.state)];
    // Most states carry no events: they are spared the call.
    if (!s.events.empty() && ctx.notices) FireEvents(p, ctx);
    // During a transition Step passes weights 1 - blend and blend, so the two clips' movements add
    // up to a weighted average.
    if (ctx.rootMotion && s.hasRootMotion && weight > 0.0f) {
        const RootMotionCurves& rm = s.rootMotion;
        ctx.rootMotion->position += weight * Vector3(CurveDelta(rm.x, p.prevTime, p.time, s.loop),
                                                     CurveDelta(rm.y, p.prevTime, p.time, s.loop),
                                                     CurveDelta(rm.z, p.prevTime, p.time, s.loop));
        ctx.rootMotion->yaw += weight * CurveDelta(rm.yaw, p.prevTime, p.time, s.loop);
    }
    // Cleared after FireEvents has read it, since the flag is what admits an event exactly at the
    // entry time.
    p.fresh = false;
}

void LayerPlayback::ApplyRequest(const LayerStepContext& ctx) {
    const PlayRequest req = *pending_;
    pending_.reset();
    const bool keepTime = std::isnan(req.normalizedTime);
    if (req.seconds < 0.0f) {
        // Asking for the state already playing, with no time given, leaves it undisturbed and
        // sends no notices. Mid-transition the request goes on, and cuts the transition short.
        if (keepTime && req.state == current_.state && !inTransition_) return;
        const float start = keepTime ? 0.0f : req.normalizedTime;
        // Exits are sent only for states whose Enter was sent. Before the first step none was, and
        // Step sends the new state's Enter after this returns.
        if (entered_) {
            if (inTransition_) Notice(StateNoticeKind::Exit, next_, ctx);
            Notice(StateNoticeKind::Exit, current_, ctx);
        }
        current_ = Playing{req.state, start, start, true};
        next_ = Playing{};
        inTransition_ = false;
        if (entered_) Notice(StateNoticeKind::Enter, current_, ctx);
        return;
    }
    // A cross-fade needs a source, so the default state is entered here first and its later Exit
    // has a matching Enter.
    if (!entered_) {
        entered_ = true;
        Notice(StateNoticeKind::Enter, current_, ctx);
    }
    // A cross-fade requested mid-transition starts from where that transition was going.
    if (inTransition_) Complete(ctx);
    // Unlike an immediate play, a cross-fade without a time restarts at 0 even when it targets the
    // current state. Zero seconds also comes this way, and Start then switches at once.
    Start(req.state, keepTime ? 0.0f : req.normalizedTime, req.seconds, false, ctx);
}

void LayerPlayback::Step(const LayerStepContext& ctx) {
    if (current_.state < 0) return;
    if (pending_) ApplyRequest(ctx);
    if (!entered_) {
        entered_ = true;
        Notice(StateNoticeKind::Enter, current_, ctx);
    }
    Advance(current_, ctx);
    float blend = 0.0f;
    if (inTransition_) {
        Advance(next_, ctx);
        // The absolute value keeps a transition moving to its end while the animator runs
        // backwards.
        elapsed_ += Mathf::Abs(ctx.deltaTime);
        blend = duration_ > 0.0f ? Mathf::Clamp01(elapsed_ / duration_) : 1.0f;
    }
    Collect(current_, 1.0f - blend, ctx);
    if (inTransition_) Collect(next_, blend, ctx);
    Notice(StateNoticeKind::Update, current_, ctx);
    if (inTransition_) Notice(StateNoticeKind::Update, next_, ctx);
    // Completing before Evaluate lets a follow-on transition start in the same step. One begun by
    // Evaluate first advances in the next Step.
    if (inTransition_ && elapsed_ >= duration_) Complete(ctx);
    if (!inTransition_) Evaluate(ctx);
}

bool LayerPlayback::Passes(const AnimatorTransition& t, const LayerStepContext& ctx) const {
    if (t.hasExitTime) {
        const float lo = Mathf::Min(current_.prevTime, current_.time);
        const float hi = Mathf::Max(current_.prevTime, current_.time);
        if (t.exitTime >= 1.0f) {
            // Compares total time, loops included, so once reached it stays met and the transition
            // can wait for its conditions.
            if (hi < t.exitTime) return false;
        } else {
            // Latest crossing of "some loop + exitTime" at or before hi must lie after lo.
            const float loop = std::floor(hi - t.exitTime);
            // With exit time 0.25, a step from 1.1 to 1.3 gives loop 1 and a crossing at 1.25,
            // which passes; from 1.3 to 1.4 the crossing is still 1.25 and fails. A negative loop
            // means the first crossing is yet to come. Conditions must hold in the crossing step
            // itself, or wait for another loop.
            if (loop < 0.0f || !(loop + t.exitTime > lo)) return false;
        }
    }
    for (const AnimatorCondition& c : t.conditions) {
        // Nearly every transition is gated by a bool or trigger, and nearly every gate is
        // shut: tested ahead of the general switch, it costs a plain branch.
        if (c.mode == AnimatorConditionMode::If) {
            if (!ctx.parameters.BoolAt(c.parameter)) return false;
        } else if (!Holds(c, ctx.parameters)) {
            return false;
        }
    }
    return true;
}

void LayerPlayback::Evaluate(const LayerStepContext& ctx) {
    const AnimatorTransition* chosen = nullptr;
    bool anyState = false;
    const std::vector<AnimatorTransition>& any = ctx.layer.anyStateTransitions;
    // The gates describe the layer given to Reset. For another layer they are ignored and every
    // any-state transition gets the full test.
    const bool gated = gatedLayer_ == &ctx.layer && gates_.size() == any.size();
    bool anyOpen = !gated || distinctGates_.empty();
    for (size_t i = 0; !anyOpen && i < distinctGates_.size(); ++i)
        anyOpen = ctx.parameters.BoolAt(distinctGates_[i]);
    for (size_t i = 0; anyOpen && i < any.size(); ++i) {
        // With its gate unset a transition fails Passes, which changes nothing: skipped.
        if (gated && gates_[i] >= 0 && !ctx.parameters.BoolAt(gates_[i])) continue;
        const AnimatorTransition& t = any[i];
        if (!t.canTransitionToSelf && t.destination == current_.state) continue;
        if (Passes(t, ctx)) {
            chosen = &t;
            anyState = true;
            break;
        }
    }
    if (!chosen) {
        for (const AnimatorTransition& t :
             ctx.layer.states[static_cast<size_t>(current_.state)].transitions) {
            if (Passes(t, ctx)) {
                chosen = &t;
                break;
            }
        }
    }
    if (!chosen) return;
    // Triggers are cleared only for the transition taken, so those tested by losing candidates
    // stay set for later steps.
    for (const AnimatorCondition& c : chosen->conditions)
        if (c.mode == AnimatorConditionMode::If &&
            ctx.parameters.TypeAt(c.parameter) == AnimatorParameterType::Trigger)
            ctx.parameters.ClearTriggerAt(c.parameter);
    const float length = ctx.layer.states[static_cast<size_t>(current_.state)].length;
    // A normalised duration of 0.25 from a 2 s clip lasts 0.5 s. The state's speed does not enter
    // into it.
    const float seconds = chosen->fixedDuration ? chosen->duration : chosen->duration * length;
    Start(chosen->destination, chosen->offset, seconds, anyState, ctx);
}

void LayerPlayback::Start(int destination, float offset, float seconds, bool anyState,
                          const LayerStepContext& ctx) {
    const Playing entering{destination, offset, offset, true};
    // Without a duration the switch is immediate, with Exit before Enter and next_ unused.
    // Otherwise the source keeps playing and gets its Exit from Complete.
    if (seconds <= 0.0f) {
        Notice(StateNoticeKind::Exit, current_, ctx);
        current_ = entering;
        inTransition_ = false;
        Notice(StateNoticeKind::Enter, current_, ctx);
        return;
    }
    next_ = entering;
    inTransition_ = true;
    anyStateTransition_ = anyState;
    elapsed_ = 0.0f;
    duration_ = seconds;
    Notice(StateNoticeKind::Enter, next_, ctx);
}

void LayerPlayback::Complete(const LayerStepContext& ctx) {
    Notice(StateNoticeKind::Exit, current_, ctx);
    // The destination keeps its times, so Evaluate can still see an exit time it crossed in this
    // step. Its Enter was sent by Start and is not repeated.
    current_ = next_;
    next_ = Playing{};
    inTransition_ = false;
    elapsed_ = 0.0f;
    duration_ = 0.0f;
}

}  // namespace engine
