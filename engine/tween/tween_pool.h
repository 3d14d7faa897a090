#pragma once
// Every tween of one engine, in stable storage so that callbacks may create, restart and
// kill tweens (their own included) while the pool is stepping. Dead tweens keep their
// callbacks until the end of the step, so a callback that kills its own tween is never
// destroyed while it runs.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/tween/tween_slot.h"

namespace engine::detail {

class TweenPool {
public:
    TweenPool() = default;
    TweenPool(const TweenPool&) = delete;
    TweenPool& operator=(const TweenPool&) = delete;

    // A fresh live slot; the caller fills it in before anything can step it.
    uint32_t Allocate();
    TweenSlot& At(uint32_t index) { return slots_[index]; }
    // The live tween of that index and generation, or null. A tween whose target object
    // has died is killed quietly here.
    TweenSlot* Find(uint32_t index, uint32_t generation);

    void Advance(float scaledDelta, float unscaledDelta);

    void Pause(TweenSlot& s) { s.paused = true; }
    void Play(TweenSlot& s) { s.paused = false; }
    void Restart(TweenSlot& s, bool includeDelay);
    // Jumps to the end value, runs OnComplete, and then kills the tween when it disposes
    // itself at the end.
    void Complete(TweenSlot& s);
    void Kill(TweenSlot& s, bool complete);

    // Calls f(slot) for each live tween that existed when the call began; f may run user code.
    template <class F>
    int ForEachLive(F&& f) {
        int n = 0;
        const size_t count = active_.size();
        for (size_t i = 0; i < count; ++i) {
            TweenSlot& s = slots_[active_[i]];
            if (!Alive(s)) continue;
            if (f(s)) ++n;
        }
        return n;
    }

    size_t LiveCount() const;

private:
    bool Alive(TweenSlot& s);
    void Step(TweenSlot& s, float dt);
    void Capture(TweenSlot& s);
    void Deliver(TweenSlot& s, const std::array<float, 4>& value);
    void DeliverShare(TweenSlot& s, float share);
    void Notify(TweenSlot& s, std::function<void()> TweenSlot::*callback);
    // Delivers the end value and runs OnComplete; false when a callback took the tween
    // elsewhere (killed or restarted it) meanwhile.
    bool Finish(TweenSlot& s);
    bool FinalForward(const TweenSlot& s) const;
    void MarkDead(TweenSlot& s);
    void Sweep();

    std::deque<TweenSlot> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // creation order
    size_t dead_ = 0;
    bool advancing_ = false;
};

}  // namespace engine::detail
