#include "engine/tween/tween_pool.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/tween/shake.h"

namespace engine::detail {
namespace {

// Share of its duration by which a tween may fall short and still end. The frame time and
// the duration are each rounded to float once, so a sum of whole frames can come out a few
// parts in ten million below the duration it was meant to meet.
constexpr double kEndTolerance = 1e-6;

bool ReachedEnd(const TweenSlot& s) {
    return s.elapsed >= s.duration * (1.0 - kEndTolerance);
}

// True while the tween is still the one a piece of code started working on: a callback in
// between may have killed, restarted or completed it.
struct Mark {
    uint32_t generation;
    uint32_t epoch;
    explicit Mark(const TweenSlot& s) : generation(s.generation), epoch(s.epoch) {}
    bool Holds(const TweenSlot& s) const {
        return s.state == TweenSlot::State::Live && s.generation == generation && s.epoch == epoch;
    }
};

}  // namespace

uint32_t TweenPool::Allocate() {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        slots_.emplace_back();
        index = static_cast<uint32_t>(slots_.size() - 1);
    }
    slots_[index].state = TweenSlot::State::Live;
    active_.push_back(index);
    return index;
}

bool TweenPool::Alive(TweenSlot& s) {
    if (s.state != TweenSlot::State::Live) return false;
    if (s.target && !s.target->alive) {
        MarkDead(s);
        return false;
    }
    return true;
}

TweenSlot* TweenPool::Find(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    TweenSlot& s = slots_[index];
    if (s.generation != generation || !Alive(s)) return nullptr;
    return &s;
}

size_t TweenPool::LiveCount() const {
    return static_cast<size_t>(std::count_if(active_.begin(), active_.end(),
                                             [&](uint32_t i) { return slots_[i].IsLive(); }));
}

void TweenPool::Advance(float scaledDelta, float unscaledDelta) {
    if (advancing_) {
        Log::Error("Tweens advanced from inside a tween callback; ignored");
        return;
    }
    advancing_ = true;
    // Tweens made by callbacks during this pass join from the next one.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenSlot& s = slots_[active_[i]];
        if (!Alive(s) || s.paused || s.completed) continue;
        Step(s, s.unscaled ? unscaledDelta : scaledDelta);
    }
    advancing_ = false;
    Sweep();
}

void TweenPool::Step(TweenSlot& s, float dt) {
    double step = dt > 0.0f ? dt : 0.0;
    if (!s.begun) {
        s.delayLeft -= step;
        if (s.delayLeft > s.delay * kEndTolerance) return;
        step = std::max(-s.delayLeft, 0.0);  // the part of the frame after the delay counts
        s.delayLeft = 0.0;
        s.begun = true;
        if (!s.captured) {
            const Mark mark(s);
            Capture(s);
            if (!mark.Holds(s)) return;
        }
    }
    s.elapsed += step;
    bool finished = false;
    while (ReachedEnd(s)) {
        if (s.loops >= 0 && s.loopIndex + 1 >= s.loops) {
            finished = true;
            break;
        }
        s.elapsed = std::max(s.elapsed - s.duration, 0.0);
        ++s.loopIndex;
        if (s.duration <= 0.0f) break;  // one loop per step, never a spin
    }
    const bool forward = s.loopType == LoopType::Restart || s.loopIndex % 2 == 0;
    if (finished) {
        s.elapsed = s.duration;
        s.completed = true;
        ++s.epoch;
    }
    const Mark mark(s);
    if (finished) {
        Deliver(s, forward ? s.to : s.from);
    } else {
        const float t = static_cast<float>(s.elapsed / s.duration);
        DeliverShare(s, Evaluate(s.ease, forward ? t : 1.0f - t));
    }
    if (!mark.Holds(s)) return;
    Notify(s, &TweenSlot::onUpdate);
    if (!finished || !mark.Holds(s)) return;
    if (!s.notified) {
        s.notified = true;
        Notify(s, &TweenSlot::onComplete);
    }
    if (mark.Holds(s) && s.autoKill) MarkDead(s);
}

void TweenPool::Capture(TweenSlot& s) {
    std::array<float, 4> v = s.from;
    switch (s.getter.index()) {
        case 1:
            v[0] = std::get<1>(s.getter)();
            break;
        case 2: {
            const Vector3 p = std::get<2>(s.getter)();
            v = {p.x, p.y, p.z, 0.0f};
            break;
        }
        case 3: {
            const Color c = std::get<3>(s.getter)();
            v = {c.r, c.g, c.b, c.a};
            break;
        }
        default:
            break;
    }
    s.from = v;
    if (s.kind == TweenKind::Shake) s.to = v;
    if (s.alphaOnly) s.to = {v[0], v[1], v[2], s.to[3]};
    s.captured = true;
}

void TweenPool::Deliver(TweenSlot& s, const std::array<float, 4>& value) {
    const bool was = s.delivering;
    s.delivering = true;
    // The setter stays in its slot while it runs: slots never move, and a dead tween's
    // callbacks are only released by the sweep at the end of the step.
    switch (s.setter.index()) {
        case 0:
            if (auto& f = std::get<0>(s.setter)) f(value[0]);
            break;
        case 1:
            if (auto& f = std::get<1>(s.setter)) f(Vector3(value[0], value[1], value[2]));
            break;
        case 2:
            if (auto& f = std::get<2>(s.setter)) f(Color(value[0], value[1], value[2], value[3]));
            break;
        default:
            break;
    }
    s.delivering = was;
}

void TweenPool::DeliverShare(TweenSlot& s, float share) {
    if (s.kind == TweenKind::Shake) {
        const Vector3 o = SampleShakePath(s.path, share);
        Deliver(s, {s.from[0] + o.x, s.from[1] + o.y, s.from[2] + o.z, 0.0f});
        return;
    }
    // The ends are copied rather than computed: from + (to - from) * 1 need not be `to`.
    if (share == 0.0f) return Deliver(s, s.from);
    if (share == 1.0f) return Deliver(s, s.to);
    std::array<float, 4> v{};
    for (int c = 0; c < s.channels; ++c) v[c] = s.from[c] + (s.to[c] - s.from[c]) * share;
    Deliver(s, v);
}

void TweenPool::Notify(TweenSlot& s, std::function<void()> TweenSlot::*callback) {
    if (!(s.*callback)) return;
    // Moved out while it runs, so a callback that replaces itself does not destroy the
    // function that is executing.
    std::function<void()> f = std::move(s.*callback);
    (s.*callback) = nullptr;
    const uint32_t generation = s.generation;
    f();
    if (s.generation == generation && !(s.*callback)) (s.*callback) = std::move(f);
}

bool TweenPool::FinalForward(const TweenSlot& s) const {
    if (s.loopType == LoopType::Restart) return true;
    const int last = s.loops >= 0 ? s.loops - 1 : s.loopIndex;
    return last % 2 == 0;
}

void TweenPool::Restart(TweenSlot& s, bool includeDelay) {
    ++s.epoch;
    s.paused = false;
    s.completed = false;
    s.notified = false;
    s.elapsed = 0.0;
    s.loopIndex = 0;
    s.delayLeft = includeDelay ? s.delay : 0.0;
    s.begun = false;
    // Back at the start at once; from inside its own setter the next step shows it.
    if (s.captured && !s.delivering) DeliverShare(s, 0.0f);
}

bool TweenPool::Finish(TweenSlot& s) {
    Mark mark(s);
    if (!s.captured) {
        Capture(s);
        if (!mark.Holds(s)) return false;
    }
    if (!s.completed) {
        const bool forward = FinalForward(s);
        if (s.loops >= 0) s.loopIndex = s.loops - 1;
        s.begun = true;
        s.delayLeft = 0.0;
        s.elapsed = s.duration;
        s.completed = true;
        ++s.epoch;
        mark = Mark(s);
        Deliver(s, forward ? s.to : s.from);
        if (!mark.Holds(s)) return false;
    }
    if (!s.notified) {
        s.notified = true;
        Notify(s, &TweenSlot::onComplete);
    }
    return mark.Holds(s);
}

void TweenPool::Complete(TweenSlot& s) {
    if (Finish(s) && s.autoKill) MarkDead(s);
}

void TweenPool::Kill(TweenSlot& s, bool complete) {
    const uint32_t generation = s.generation;
    if (complete) Finish(s);
    if (s.generation == generation) MarkDead(s);
}

void TweenPool::MarkDead(TweenSlot& s) {
    if (s.state != TweenSlot::State::Live) return;
    s.state = TweenSlot::State::Dead;
    ++s.generation;
    ++s.epoch;
    ++dead_;
}

void TweenPool::Sweep() {
    if (dead_ == 0) return;
    std::erase_if(active_, [&](uint32_t i) {
        TweenSlot& s = slots_[i];
        if (s.state != TweenSlot::State::Dead) return false;
        const uint32_t generation = s.generation;
        s = TweenSlot{};
        s.generation = generation;
        free_.push_back(i);
        return true;
    });
    dead_ = 0;
}

}  // namespace engine::detail
