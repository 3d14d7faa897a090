/*
 * Passes every call on a handle through to the tween's slot in the pool. Setters and queries work
 * on the slot's fields directly, while the control calls go to the pool, which keeps the epoch and
 * runs callbacks. A stale handle changes nothing, and its queries give false or zero.
 */
#include "engine/tween/tween_handle.h"

#include "engine/tween/tween_pool.h"

namespace engine {

// Find also marks a tween dead when its target is gone, so even a query can end one.
template <class F>
void TweenHandle::With(F&& f) const {
    // The lock keeps the pool alive for the length of the call, whatever callbacks do.
    if (auto pool = pool_.lock())
        if (detail::TweenSlot* s = pool->Find(index_, generation_)) f(*pool, *s);
}

TweenHandle& TweenHandle::SetId(int64_t id) {
    With([&](auto&, detail::TweenSlot& s) {
        // Needs its own flag, as 0 is both the default and a usable id.
        s.id = id;
        s.hasId = true;
    });
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    With([&](auto&, detail::TweenSlot& s) { s.ease = ease; });
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    With([&](auto&, detail::TweenSlot& s) {
        // NaN fails the comparison too and becomes 0.
        s.delay = seconds > 0.0f ? seconds : 0.0f;
        // A tween still waiting starts its wait afresh: 1.5 s into a 2 s delay, SetDelay(2) waits
        // 2 s more. One already begun uses the new delay only on Restart.
        if (!s.begun) s.delayLeft = s.delay;
    });
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
    With([&](auto&, detail::TweenSlot& s) {
        // At least 1, because the last loop has index loops - 1.
        s.loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        s.loopType = type;
    });
    return *this;
}

TweenHandle& TweenHandle::SetAutoKill(bool autoKill) {
    With([&](auto&, detail::TweenSlot& s) { s.autoKill = autoKill; });
    return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    With([&](auto&, detail::TweenSlot& s) { s.unscaled = unscaled; });
    return *this;
}

TweenHandle& TweenHandle::SetTarget(const EngineObject& target) {
    // Replaces an earlier target, including one set by Tweens::Move.
    With([&](auto&, detail::TweenSlot& s) { s.target = target.life(); });
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    With([&](auto&, detail::TweenSlot& s) { s.onComplete = std::move(callback); });
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    // Runs from Step only; Complete and Restart deliver values without it.
    With([&](auto&, detail::TweenSlot& s) { s.onUpdate = std::move(callback); });
    return *this;
}

void TweenHandle::Pause() {
    With([](detail::TweenPool& p, detail::TweenSlot& s) { p.Pause(s); });
}

// Clears the pause only; a completed tween needs Restart to run again.
void TweenHandle::Play() {
    With([](detail::TweenPool& p, detail::TweenSlot& s) { p.Play(s); });
}

void TweenHandle::Restart(bool includeDelay) {
    With([&](detail::TweenPool& p, detail::TweenSlot& s) { p.Restart(s, includeDelay); });
}

void TweenHandle::Complete() {
    With([](detail::TweenPool& p, detail::TweenSlot& s) { p.Complete(s); });
}

void TweenHandle::Kill(bool complete) {
    With([&](detail::TweenPool& p, detail::TweenSlot& s) { p.Kill(s, complete); });
}

bool TweenHandle::IsActive() const {
    bool active = false;
    // Being called at all is the answer, since With skips stale handles.
    With([&](auto&, detail::TweenSlot&) { active = true; });
    return active;
}

bool TweenHandle::IsPlaying() const {
    bool playing = false;
    With([&](auto&, detail::TweenSlot& s) { playing = !s.paused && !s.completed; });
    return playing;
}

bool TweenHandle::IsComplete() const {
    bool complete = false;
    With([&](auto&, detail::TweenSlot& s) { complete = s.completed; });
    return complete;
}

float TweenHandle::Elapsed() const {
    float elapsed = 0.0f;
    // Stays 0 during the delay.
    With([&](auto&, detail::TweenSlot& s) { elapsed = static_cast<float>(s.elapsed); });
    return elapsed;
}

float TweenHandle::Duration() const {
    float duration = 0.0f;
    // One loop's length, without delay or repeats.
    With([&](auto&, detail::TweenSlot& s) { duration = s.duration; });
    return duration;
}

}  // namespace engine
