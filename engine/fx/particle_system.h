#pragma once
// A particle emitter without pixels: it keeps the emitter's clock (start delay, duration,
// loop, a timed stop) and a count of live particles, so effects can be played, stopped,
// cleared and asked whether they still show anything. Every command is recorded (Effects).
//
// Particles are born at `emissionRate` per second while emitting and live `startLifetime`
// seconds, so they outlast a stop. The clock runs on scaled time unless `useUnscaledTime`.
//
// Scene fields: "duration", "loop", "playOnAwake", "startDelay", "startLifetime",
// "emissionRate", "simulationSpeed", "useUnscaledTime".

#include <limits>
#include <vector>

#include "engine/core/attached_list.h"
#include "engine/core/component.h"

namespace engine {

class Effects;

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Component {
public:
    // Settings.
    float duration = 5.0f;  // seconds of one emission cycle
    bool loop = true;
    // Plays whenever the component is enabled. Off by default: pooled effects play when
    // the game enables them, and a component added in code would otherwise start at once.
    bool playOnAwake = false;
    float startDelay = 0.0f;     // seconds between Play and the first particle
    float startLifetime = 1.0f;  // seconds each particle lives
    float emissionRate = 10.0f;  // particles per second
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;

    // Commands; with children they reach every particle system below this object too.
    // Play resumes a paused system, starts a stopped one and leaves a playing one be.
    // Nothing plays on an object that is inactive in the hierarchy.
    void Play(bool withChildren = true);
    // Plays and stops emitting `seconds` later.
    void PlayFor(float seconds, bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes the live particles; emission goes on if it was running.
    void Clear(bool withChildren = true);
    // Runs the clock `seconds` ahead at once (from the start when `restart`) and holds it
    // there paused; Play carries on from that point.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);
    // One step of this system's own clock; the frame does it at its start.
    void Advance(float seconds);

    // State.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const;
    // Not playing and nothing left to see.
    bool isStopped() const { return !playing_ && !IsAlive(); }
    // Emitting or with particles alive.
    bool IsAlive() const;
    int particleCount() const;
    // Seconds into the current cycle.
    float time() const;

    void VisitFields(FieldVisitor& visitor) override;

    // Its place in the list of running systems (Effects): no look-up when a pooled effect
    // comes and goes.
    AttachedSlot attachedSlot;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr float kNever = std::numeric_limits<float>::infinity();

    // f(ParticleSystem&) for this one, and with children for every one below it as well.
    template <class F>
    void ForFamily(bool withChildren, F&& f);
    Effects& effects() const;
    void PlaySelf(float limit);
    void StopSelf(bool clear);
    void Reset();
    // The birth times (clock seconds) of the particles alive now: [first, last].
    float EmissionBegin() const;
    float EmissionEnd() const;
    float AliveSpan() const;

    bool playing_ = false;
    bool paused_ = false;
    float age_ = 0.0f;        // clock seconds since Play
    float stopAt_ = kNever;   // emission ends here (a timed play, or the age at Stop)
    float clearedAt_ = 0.0f;  // particles born before this are gone
};

}  // namespace engine
