/*
 * Creates tweens in the pool's slots and lets callers act on them in bulk. Each factory takes a
 * slot from Make, fills in its start and end, and returns a handle that holds the pool only
 * weakly. A start given as a value is marked captured; one given as a getter is read by the pool
 * later. The bulk calls walk the live tweens and count those for which their lambda returns true.
 * Once a frame AfterUpdate passes both frame times to the pool, which does the stepping.
 */
#include "engine/tween/tweens.h"

#include "engine/tween/shake.h"
#include "engine/tween/tween_pool.h"

namespace engine {
namespace {

using detail::TweenKind;
using detail::TweenSlot;

// Shakes draw from their own stream, so adding one does not shift other seeded sequences.
constexpr uint64_t kStreamSalt = 0x7477'6565'6e73'0001ULL;

std::array<float, 4> Pack(float v) {
    return {v, 0.0f, 0.0f, 0.0f};
}
std::array<float, 4> Pack(const Vector3& v) {
    return {v.x, v.y, v.z, 0.0f};
}
std::array<float, 4> Pack(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// The number of leading array entries the pool blends; Vector3 and Shake share the default of 3.
uint8_t ChannelsOf(TweenKind kind) {
    switch (kind) {
        case TweenKind::Float:
            return 1;
        case TweenKind::Color:
            return 4;
        default:
            return 3;
    }
}

}  // namespace

Tweens::Tweens(Engine& engine)
    : engine_(engine),
      random_(engine.options().seed ^ kStreamSalt),
      pool_(std::make_shared<detail::TweenPool>()) {}

Tweens::~Tweens() = default;

// The returned reference stays good while callbacks add more tweens, since the pool's deque grows
// only at its end. The index goes out separately because HandleOf needs it.
template <class Setter>
TweenSlot& Tweens::Make(TweenKind kind, Setter setter, float duration, uint32_t* index) {
    *index = pool_->Allocate();
    TweenSlot& s = pool_->At(*index);
    s.kind = kind;
    s.channels = ChannelsOf(kind);
    // Negative and NaN become 0; a single-loop tween of that length delivers its end value on its
    // first step after any delay.
    s.duration = duration > 0.0f ? duration : 0.0f;
    // The setter's type picks the variant alternative, which decides how Deliver turns the four
    // floats back into a value.
    s.setter = std::move(setter);
    return s;
}

TweenHandle Tweens::HandleOf(uint32_t index) {
    // The generation is read now, so the handle goes stale once this tween dies, even if its slot
    // is reused.
    return TweenHandle(pool_, index, pool_->At(index).generation);
}

TweenHandle Tweens::To(std::function<void(float)> setter, float from, float to, float duration) {
    uint32_t i;
    TweenSlot& s = Make(TweenKind::Float, std::move(setter), duration, &i);
    s.from = Pack(from);
    s.to = Pack(to);
    // Stops the pool from looking for a getter, and lets Restart deliver the start value at once,
    // even before the first step.
    s.captured = true;
    return HandleOf(i);
}

TweenHandle Tweens::To(std::function<void(Vector3)> setter, Vector3 from, Vector3 to,
                       float duration) {
    uint32_t i;
    TweenSlot& s = Make(TweenKind::Vector3, std::move(setter), duration, &i);
    s.from = Pack(from);
    s.to = Pack(to);
    s.captured = true;
    return HandleOf(i);
}

TweenHandle Tweens::To(std::function<void(Color)> setter, Color from, Color to, float duration) {
    uint32_t i;
    TweenSlot& s = Make(TweenKind::Color, std::move(setter), duration, &i);
    s.from = Pack(from);
    s.to = Pack(to);
    s.captured = true;
    return HandleOf(i);
}

TweenHandle Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                       float duration) {
    uint32_t i;
    TweenSlot& s = Make(TweenKind::Float, std::move(setter), duration, &i);
    // With captured left false, the getter runs once, when the delay ends or on an earlier
    // Complete. Restart goes back to that same start and does not read it again.
    s.getter = std::move(getter);
    s.to = Pack(to);
    return HandleOf(i);
}

TweenHandle Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                       Vector3 to, float duration) {
    uint32_t i;
    TweenSlot& s = Make(TweenKind::Vector3, std::move(setter), duration, &i);
    s.getter = std::move(getter);
    s.to = Pack(to);
    return HandleOf(i);
}

TweenHandle Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                       float duration) {
    uint32_t i;
    TweenSlot& s = Make(TweenKind::Color, std::move(setter), duration, &i);
    s.getter = std::move(getter);
    s.to = Pack(to);
    return HandleOf(i);
}

TweenHandle Tweens::Alpha(std::function<Color()> getter, std::function<void(Color)> setter,
                          float to, float duration) {
    uint32_t i;
    TweenSlot& s = Make(TweenKind::Color, std::move(setter), duration, &i);
    s.getter = std::move(getter);
    // The three zeros are placeholders: Capture overwrites them with the getter's colour. From
    // (0.2, 0.4, 0.6, 1) to alpha 0, the end becomes (0.2, 0.4, 0.6, 0), so blending leaves the
    // first three as they were. Changes made elsewhere to red, green or blue during the tween are
    // overwritten by each delivery.
    s.to = {0.0f, 0.0f, 0.0f, to};
    s.alphaOnly = true;
    return HandleOf(i);
}

TweenHandle Tweens::MoveLocal(Transform& transform, Vector3 to, float duration) {
    // The lambdas hold a Ref to the object and test it on each call, rather than keeping the
    // Transform reference, which may not outlive this call.
    Ref<SceneObject> object(transform.gameObject());
    return To([object] { return object ? object->transform().localPosition() : Vector3(); },
              [object](Vector3 p) {
                  if (object) object->transform().SetLocalPosition(p);
              },
              to, duration)
        .SetTarget(transform.gameObject());
}

TweenHandle Tweens::Move(Transform& transform, Vector3 to, float duration) {
    Ref<SceneObject> object(transform.gameObject());
    // Built like MoveLocal, but reads and writes through position() and SetPosition().
    return To([object] { return object ? object->transform().position() : Vector3(); },
              [object](Vector3 p) {
                  if (object) object->transform().SetPosition(p);
              },
              to, duration)
        .SetTarget(transform.gameObject());
}

TweenHandle Tweens::ShakePosition(Transform& transform, float duration, float strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return Shake(transform, duration, Vector3(strength, strength, strength), vibrato, randomness,
                 fadeOut);
}

// Strength scales each axis by itself, so (1, 0, 0) shakes along x only.
TweenHandle Tweens::ShakePosition(Transform& transform, float duration, Vector3 strength,
                                  int vibrato, float randomness, bool fadeOut) {
    return Shake(transform, duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle Tweens::Shake(Transform& transform, float duration, Vector3 strength, int vibrato,
                          float randomness, bool fadeOut) {
    Ref<SceneObject> object(transform.gameObject());
    uint32_t i;
    // The pool hands this setter the captured start plus the path's offset, not the bare offset.
    TweenSlot& s = Make(TweenKind::Shake, std::function<void(Vector3)>([object](Vector3 p) {
                            if (object) object->transform().SetLocalPosition(p);
                        }),
                        duration, &i);
    // Capture copies this value to the end as well as the start, which is how the shake finishes
    // exactly where it began.
    s.getter = std::function<Vector3()>(
        [object] { return object ? object->transform().localPosition() : Vector3(); });
    s.target = transform.gameObject().life();
    // Drawn once at creation, so loops and restarts replay the same path, and the order in which
    // shakes are created decides which directions each one gets. One second at vibrato 10 gives 10
    // swings and 11 points; with fadeOut the reach falls from 1 to 0.2 before the final zero.
    s.path = MakeShakePath({duration, strength, vibrato, randomness, fadeOut}, random_);
    return HandleOf(i);
}

int Tweens::Kill(int64_t id, bool complete) {
    return pool_->ForEachLive([&](TweenSlot& s) {
        // Without the hasId test, id 0 would match every tween that was never given one.
        if (!s.hasId || s.id != id) return false;
        // The slot is only marked dead here and stays in the active list until the sweep after a
        // step, so the walk is not disturbed.
        pool_->Kill(s, complete);
        return true;
    });
}

int Tweens::KillAll(bool complete) {
    // Tweens created by completion callbacks during the walk are not visited, so they survive.
    return pool_->ForEachLive([&](TweenSlot& s) {
        pool_->Kill(s, complete);
        return true;
    });
}

int Tweens::KillTarget(const EngineObject& target, bool complete) {
    // Used only for comparing addresses, never read through, and it matches the flag stored by
    // SetTarget and the transform shortcuts.
    const LifeFlag* life = target.life().get();
    return pool_->ForEachLive([&](TweenSlot& s) {
        if (s.target.get() != life) return false;
        pool_->Kill(s, complete);
        return true;
    });
}

int Tweens::Pause(int64_t id) {
    return pool_->ForEachLive([&](TweenSlot& s) {
        if (!s.hasId || s.id != id) return false;
        // Tweens already paused or complete are counted too.
        pool_->Pause(s);
        return true;
    });
}

int Tweens::Play(int64_t id) {
    return pool_->ForEachLive([&](TweenSlot& s) {
        if (!s.hasId || s.id != id) return false;
        pool_->Play(s);
        return true;
    });
}

int Tweens::Restart(int64_t id, bool includeDelay) {
    return pool_->ForEachLive([&](TweenSlot& s) {
        if (!s.hasId || s.id != id) return false;
        // Reaches completed tweens only if they were kept with SetAutoKill(false). A start value
        // already captured goes through the setter during this call.
        pool_->Restart(s, includeDelay);
        return true;
    });
}

int Tweens::Complete(int64_t id) {
    return pool_->ForEachLive([&](TweenSlot& s) {
        if (!s.hasId || s.id != id) return false;
        // A tween that is already complete does not run OnComplete a second time, but it still
        // counts, and it dies if autoKill has been turned on since.
        pool_->Complete(s);
        return true;
    });
}

bool Tweens::IsTweening(int64_t id, bool alsoPlaying) {
    // Reuses the counting walk as a test for at least one match. A tween waiting out its delay
    // passes as playing.
    return pool_->ForEachLive([&](TweenSlot& s) {
        return s.hasId && s.id == id && (!alsoPlaying || (!s.paused && !s.completed));
    }) > 0;
}

size_t Tweens::ActiveCount() const {
    // Includes paused and completed tweens, but not dead ones awaiting the sweep.
    return pool_->LiveCount();
}

void Tweens::Advance(float scaledDelta, float unscaledDelta) {
    pool_->Advance(scaledDelta, unscaledDelta);
}

void Tweens::AfterUpdate() {
    const TimeState& time = engine_.time();
    // Both times are passed on because each tween picks its own through its unscaled flag.
    Advance(time.deltaTime, time.unscaledDeltaTime);
}

}  // namespace engine
