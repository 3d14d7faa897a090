#pragma once
// The tweening service of one engine: values moved from a start to an end over a duration
// through a setter, advanced once per frame after Update (scaled time unless a tween is
// set unscaled). Linear unless an ease is given; the exact end value is always delivered
// last. Callbacks may create, restart and kill tweens, their own included.
//
//   auto& tweens = engine.System<Tweens>();
//   tweens.To([&](float a) { widget.SetAlpha(a); }, 0.0f, 1.0f, 0.7f).SetId(key);
//   tweens.Kill(key);                              // every tween of that id, not completed
//   tweens.ShakePosition(camera.transform(), 0.2f, 0.4f);

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_slot.h"

namespace engine {

namespace detail {
class TweenPool;
}

class Tweens : public EngineSystem {
public:
    explicit Tweens(Engine& engine);
    ~Tweens() override;

    // From a given start to an end.
    TweenHandle To(std::function<void(float)> setter, float from, float to, float duration);
    TweenHandle To(std::function<void(Vector3)> setter, Vector3 from, Vector3 to, float duration);
    TweenHandle To(std::function<void(Color)> setter, Color from, Color to, float duration);
    // From the getter's value when the tween begins (after its delay) to an end.
    TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to,
                   float duration);
    TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                   float duration);
    TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                   float duration);
    // A colour's alpha to `to`; its red, green and blue stay as the getter gave them.
    TweenHandle Alpha(std::function<Color()> getter, std::function<void(Color)> setter, float to,
                      float duration);

    // Shortcuts on a transform; the tween dies with the transform's object.
    TweenHandle MoveLocal(Transform& transform, Vector3 to, float duration);
    TweenHandle Move(Transform& transform, Vector3 to, float duration);
    // Shakes the local position about where it is when the shake begins and ends there
    // exactly. Directions come from the engine's seeded generator, so a run repeats.
    TweenHandle ShakePosition(Transform& transform, float duration, float strength,
                              int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    TweenHandle ShakePosition(Transform& transform, float duration, Vector3 strength,
                              int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);

    // By id; each returns how many tweens it acted on.
    int Kill(int64_t id, bool complete = false);
    int KillAll(bool complete = false);
    int KillTarget(const EngineObject& target, bool complete = false);
    int Pause(int64_t id);
    int Play(int64_t id);
    int Restart(int64_t id, bool includeDelay = true);
    int Complete(int64_t id);
    // A tween with that id is alive (and, when asked, also playing).
    bool IsTweening(int64_t id, bool alsoPlaying = false);
    size_t ActiveCount() const;

    // One step of every tween; the frame does this after Update. Public for tools and tests.
    void Advance(float scaledDelta, float unscaledDelta);

    void AfterUpdate() override;

private:
    // A new live tween, filled in by the caller before anything can step it.
    template <class Setter>
    detail::TweenSlot& Make(detail::TweenKind kind, Setter setter, float duration, uint32_t* index);
    TweenHandle HandleOf(uint32_t index);
    TweenHandle Shake(Transform& transform, float duration, Vector3 strength, int vibrato,
                      float randomness, bool fadeOut);

    Engine& engine_;
    Random random_;
    std::shared_ptr<detail::TweenPool> pool_;
};

}  // namespace engine
