/*
 * Works out which particles are alive from a few times on one clock, without storing any particle.
 * Commands set the flags and the marks stopAt_ and clearedAt_, Advance moves age_ on, and the
 * queries derive life and count from the span of birth times between EmissionBegin and
 * EmissionEnd. ForFamily carries a command to this system alone or to its whole family. OnEnable
 * attaches the system to Effects, whose frame start advances it; OnDisable resets and detaches it.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/fx/effects.h"

namespace engine {

Effects& ParticleSystem::effects() const {
    return gameObject().engine().System<Effects>();
}

// Every play and stop of a pooled effect walks its family: a walk, not a list.
template <class F>
void ParticleSystem::ForFamily(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    gameObject().ForEachComponentInChildren<ParticleSystem>(true, f);
}

void ParticleSystem::Play(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& p) { p.PlaySelf(kNever); });
}

void ParticleSystem::PlayFor(float seconds, bool withChildren) {
    // Zero, negative and NaN all become a limit of 0: the play still starts, and its first advance
    // ends it.
    const float limit = seconds > 0.0f ? seconds : 0.0f;
    ForFamily(withChildren, [limit](ParticleSystem& p) { p.PlaySelf(limit); });
}

void ParticleSystem::PlaySelf(float limit) {
    if (!isActiveAndEnabled()) return;
    const bool timed = limit != kNever;
    if (paused_) {
        paused_ = false;
        // The limit counts from now: resumed at age 2, PlayFor(3) ends emission at 5. An untimed
        // Play keeps whatever limit was set before the pause.
        if (timed) stopAt_ = age_ + limit;
    } else if (playing_) {
        if (!timed) return;
        stopAt_ = age_ + limit;
    } else {
        Reset();
        playing_ = true;
        stopAt_ = limit;
    }
    effects().Record(*this, EffectEvent::ParticlesPlay, timed ? limit : 0.0f);
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    const bool clear = behavior == ParticleStopBehavior::StopEmittingAndClear;
    ForFamily(withChildren, [clear](ParticleSystem& p) { p.StopSelf(clear); });
}

void ParticleSystem::StopSelf(bool clear) {
    if (!playing_ && !paused_ && !IsAlive()) return;  // nothing to stop: not worth a record
    // A second Stop during the fade must leave stopAt_ alone; moving it up to age_ would count
    // particles that were never born.
    if (playing_) stopAt_ = std::min(stopAt_, age_);
    playing_ = false;
    paused_ = false;
    if (clear) clearedAt_ = age_;
    effects().Record(*this, EffectEvent::ParticlesStop);
}

void ParticleSystem::Pause(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& p) {
        if (!p.playing_ || p.paused_) return;
        p.paused_ = true;
        p.effects().Record(p, EffectEvent::ParticlesPause);
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& p) {
        p.clearedAt_ = p.age_;
        p.effects().Record(p, EffectEvent::ParticlesClear);
    });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    ForFamily(withChildren, [seconds, restart](ParticleSystem& p) {
        if (!p.isActiveAndEnabled()) return;
        if (restart || (!p.playing_ && !p.IsAlive())) {
            p.Reset();
            p.playing_ = true;
        }
        // Advance does nothing while paused, so the flag is lifted for the step and set again
        // afterwards only if the system is still playing.
        p.paused_ = false;
        p.Advance(seconds);
        p.paused_ = p.playing_;
    });
}

void ParticleSystem::Reset() {
    playing_ = false;
    paused_ = false;
    age_ = 0.0f;
    stopAt_ = kNever;
    clearedAt_ = 0.0f;
}

void ParticleSystem::Advance(float seconds) {
    if (paused_ || !(seconds > 0.0f)) return;
    if (!playing_ && !IsAlive()) return;
    age_ += seconds * std::max(simulationSpeed, 0.0f);
    if (!playing_) return;
    if (age_ >= stopAt_) {
        playing_ = false;  // a timed play ran out: like Stop, the particles fade out
    } else if (!loop && age_ >= startDelay + duration && !IsAlive()) {
        // With no delay, duration 5 and lifetime 1, emission ends at 5 but playing_ holds until
        // age 6.
        playing_ = false;  // one cycle over and its last particle gone
    }
}

float ParticleSystem::EmissionBegin() const {
    // The latest bound wins: nothing is born before the delay, births before a clear are gone, and
    // older ones have outlived startLifetime.
    return std::max({startDelay, clearedAt_, age_ - startLifetime});
}

float ParticleSystem::EmissionEnd() const {
    float end = std::min(age_, stopAt_);
    if (!loop) end = std::min(end, startDelay + duration);
    return end;
}

float ParticleSystem::AliveSpan() const {
    if (!(emissionRate > 0.0f) || !(startLifetime > 0.0f)) return 0.0f;
    if (!playing_ && stopAt_ == kNever) return 0.0f;  // never played since the last reset
    // A single 5 s cycle with lifetime 1, at age 5.5, has births from 4.5 to 5 left: a span of
    // 0.5. Later the begin passes the end, and the floor turns that negative span into 0.
    return std::max(0.0f, EmissionEnd() - EmissionBegin());
}

bool ParticleSystem::isEmitting() const {
    if (!playing_ || paused_) return false;
    if (age_ < startDelay || age_ >= stopAt_) return false;
    return loop || age_ < startDelay + duration;
}

bool ParticleSystem::IsAlive() const {
    return isEmitting() || AliveSpan() > 0.0f;
}

int ParticleSystem::particleCount() const {
    const float span = AliveSpan();
    if (span <= 0.0f) return 0;
    // A span of 0.05 s at 10 per second floors to 0 but counts as 1, so a system with a living
    // span never reports zero particles.
    return std::max(1, static_cast<int>(std::floor(span * emissionRate)));
}

float ParticleSystem::time() const {
    const float t = std::max(0.0f, age_ - startDelay);
    // Leaves before fmod, which would give NaN for a duration of 0.
    if (duration <= 0.0f) return 0.0f;
    return loop ? std::fmod(t, duration) : std::min(t, duration);
}

void ParticleSystem::VisitFields(FieldVisitor& v) {
    v("duration", duration);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("startDelay", startDelay);
    v("startLifetime", startLifetime);
    v("emissionRate", emissionRate);
    v("simulationSpeed", simulationSpeed);
    v("useUnscaledTime", useUnscaledTime);
}

void ParticleSystem::OnEnable() {
    effects().Attach(*this);
    if (playOnAwake) PlaySelf(kNever);
}

void ParticleSystem::OnDisable() {
    // An inactive effect shows nothing; coming back it starts afresh.
    Reset();
    effects().Detach(*this);
}

ENGINE_COMPONENT(ParticleSystem);

}  // namespace engine
