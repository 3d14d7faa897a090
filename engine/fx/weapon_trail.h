#pragma once
// The ribbon behind a swung weapon or a spell hand, without pixels: while it emits, every
// step of its clock leaves a point at the object's world position, and points fade after
// `segmentLife` seconds. Its clock is stepped by the owner (a hit volume steps it each
// physics step) unless `advanceEachFrame` is set. Every command is recorded (Effects).
//
// Scene fields: "segmentLife", "advanceEachFrame", "emit".

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ring_queue.h"

namespace engine {

class Effects;

struct TrailPoint {
    Vector3 position;
    float age = 0.0f;
};

class WeaponTrail : public Component {
public:
    float segmentLife = 0.25f;
    bool advanceEachFrame = false;  // stepped by the frame (scaled time) instead of the owner

    void Activate();
    // Emits for that many seconds of the trail's own clock, then stops by itself.
    void ActivateFor(float seconds);
    void Deactivate();
    // Drops every point at once.
    void Clear();
    void Advance(float seconds);

    bool emitting() const { return emitting_; }
    void SetEmit(bool emit) { emit ? Activate() : Deactivate(); }
    // Seconds of emission left in a timed activation; negative when there is no limit.
    float timeLeft() const { return timeLeft_; }
    const RingQueue<TrailPoint>& points() const { return points_; }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Effects& effects() const;

    // A resting trail is asked at every step of its owner whether it has anything to do:
    // the flag and the ends of the points share one line, so the answer reads only that.
    alignas(64) bool emitting_ = false;
    float timeLeft_ = -1.0f;
    static constexpr size_t kPointsReserved = 32;
    // A ring: a trail stepped every physics step keeps its points without the heap.
    RingQueue<TrailPoint> points_;
};

}  // namespace engine
