#pragma once
// A caller's handle on one tween: a value that can be copied and kept anywhere. Once the
// tween has been killed (or the engine that ran it is gone) the handle reads as inactive
// and every operation on it does nothing, so it never dangles.
//
//   auto fade = tweens.To([&](float a) { label.alpha = a; }, 0.0f, 1.0f, 0.7f)
//                   .SetId(key)
//                   .SetAutoKill(false);
//   ...
//   fade.Restart();

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/loop_type.h"

namespace engine {

namespace detail {
class TweenPool;
}

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(std::weak_ptr<detail::TweenPool> pool, uint32_t index, uint32_t generation)
        : pool_(std::move(pool)), index_(index), generation_(generation) {}

    // Settings; each returns the handle so that they chain.
    TweenHandle& SetId(int64_t id);
    TweenHandle& SetEase(Ease ease);
    // Seconds before the tween begins; it applies again on Restart.
    TweenHandle& SetDelay(float seconds);
    // count -1 loops for ever; 0 counts as 1.
    TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
    // With false the tween stays after its end (complete, not playing) until killed, and
    // can be restarted.
    TweenHandle& SetAutoKill(bool autoKill);
    // Advance with the unscaled frame time, so the tween runs on while the game is paused.
    TweenHandle& SetUnscaled(bool unscaled);
    // The tween dies quietly, with no callbacks, once that object is destroyed.
    TweenHandle& SetTarget(const EngineObject& target);
    // After the end value was delivered.
    TweenHandle& OnComplete(std::function<void()> callback);
    // After every value delivered by a step.
    TweenHandle& OnUpdate(std::function<void()> callback);

    // Control.
    void Pause();
    void Play();
    // From the start (its value delivered at once), unpaused, the delay again unless told.
    void Restart(bool includeDelay = true);
    // To the end value now, then OnComplete; a tween that disposes itself then dies.
    void Complete();
    // With complete, as Complete first; the tween is gone afterwards either way.
    void Kill(bool complete = false);

    // Queries.
    // Not yet killed.
    bool IsActive() const;
    // Active, not paused and not at its end (waiting out its delay counts as playing).
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds into the current loop.
    float Elapsed() const;
    float Duration() const;
    explicit operator bool() const { return IsActive(); }

    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_ &&
               !a.pool_.owner_before(b.pool_) && !b.pool_.owner_before(a.pool_);
    }

private:
    template <class F>
    void With(F&& f) const;

    std::weak_ptr<detail::TweenPool> pool_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
