/*
 * Lays points along the object's path while emitting and ages them until they drop off. Activate,
 * ActivateFor and Deactivate set emitting_ and timeLeft_ and report to Effects; Advance acts on
 * both, and goes on ageing the points that remain after emission ends.
 */
#include "engine/fx/weapon_trail.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/fx/effects.h"

namespace engine {

Effects& WeaponTrail::effects() const {
    return gameObject().engine().System<Effects>();
}

void WeaponTrail::Activate() {
    emitting_ = true;
    timeLeft_ = -1.0f;
    effects().Record(*this, EffectEvent::TrailOn);
}

void WeaponTrail::ActivateFor(float seconds) {
    if (!(seconds > 0.0f)) return Deactivate();
    emitting_ = true;
    timeLeft_ = seconds;
    effects().Record(*this, EffectEvent::TrailOn, seconds);
}

void WeaponTrail::Deactivate() {
    if (!emitting_) return;
    emitting_ = false;
    timeLeft_ = -1.0f;
    effects().Record(*this, EffectEvent::TrailOff);
}

void WeaponTrail::Clear() {
    points_.clear();
    effects().Record(*this, EffectEvent::TrailClear);
}

void WeaponTrail::Advance(float seconds) {
    if (!(seconds > 0.0f)) return;
    if (!emitting_ && points_.empty()) return;
    // Ageing comes before the new point is added, so that one starts at 0. All ages grow alike,
    // which keeps the oldest in front: with 0.02 s steps and a life of 0.25, at most 13 points
    // remain.
    for (TrailPoint& p : points_) p.age += seconds;
    while (!points_.empty() && points_.front().age >= segmentLife) points_.pop_front();
    if (!emitting_) return;
    points_.push_back({transform().position(), 0.0f});
    if (timeLeft_ < 0.0f) return;
    // ActivateFor(0.05) with 0.02 s steps leaves three points and then ends; unlike Deactivate,
    // this ending makes no TrailOff record.
    timeLeft_ -= seconds;
    if (timeLeft_ <= 0.0f) {
        emitting_ = false;  // the timed activation ran out
        timeLeft_ = -1.0f;
    }
}

void WeaponTrail::VisitFields(FieldVisitor& v) {
    v("segmentLife", segmentLife);
    v("advanceEachFrame", advanceEachFrame);
    v("emit", emitting_);
}

void WeaponTrail::OnEnable() {
    // Room for a swing's points (a quarter second of 50 steps a second, and more) made
    // here, before the first swing rather than in it.
    points_.reserve(kPointsReserved);
    effects().Attach(*this);
}

void WeaponTrail::OnDisable() {
    emitting_ = false;
    timeLeft_ = -1.0f;
    points_.clear();
    effects().Detach(*this);
}

ENGINE_COMPONENT(WeaponTrail);

}  // namespace engine
