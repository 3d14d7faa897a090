/*
 * Steers an NPC toward a tracked target and starts its attacks and casts, working on an agent that
 * leads along the path and a body that follows it. Movement sends the agent on, sets the lock and
 * hands the axes to the entity; ShortDistanceLogic and CastSpell switch the agent off instead, and
 * the next Movement turns it to match the body and switches it on again. When an unlocked walk
 * makes no headway, HoldsPlace has the agent stop.
 */
#include "game/ai/states/ai_state.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace tharnvale {

void AIstate::TrackTransform(engine::Transform* target) {
    transform_ = target ? &target->gameObject() : nullptr;
}

engine::Transform* AIstate::target() const {
    engine::SceneObject* o = transform_.get();
    return o ? &o->transform() : nullptr;
}

std::optional<float> AIstate::GetDistanceForTarget() const {
    engine::Transform* t = target();
    engine::Transform* body = aiEntity.BrainBody();
    if (!t || !body) return std::nullopt;
    return (t->position() - body->position()).sqrMagnitude();
}

// The distance is squared, so _distanceAttack must hold a squared reach.
bool AIstate::CheckDistanceForAttack() const {
    const std::optional<float> d = GetDistanceForTarget();
    return d && *d < aiEntity._distanceAttack;
}

// With speed 4 and the agent 1.5 ahead along the body's forward axis the result is 2.5; an agent
// behind the body has a negative z and gets more speed.
float AIstate::LaggedSpeed(float speed) const {
    engine::Transform* body = aiEntity.BrainBody();
    if (!body) return speed;
    return speed - body->InverseTransformPoint(agent.NextPosition()).z;
}

float AIstate::RandomSide() {
    return aiEntity.random().Fraction() > 0.49f ? -kSideStep : kSideStep;
}

// Locked events end the frame without giving up the target; d is written only when the result is
// true.
bool AIstate::CombatStart(float giveUp, float& d) {
    if (aiEntity.EventsLocked()) return false;
    const std::optional<float> measured = GetDistanceForTarget();
    // No target, or one that is gone, is as far as can be.
    if (!measured || *measured > giveUp) {
        aiEntity.TargetCanceled.Raise();
        return false;
    }
    d = *measured;
    return true;
}

void AIstate::Movement(float speed, float angularSpeed, float forward, float side, bool closes) {
    engine::Transform* t = target();
    engine::Transform* body = aiEntity.BrainBody();
    wantLock = closes;
    agent.SetAngularSpeed(angularSpeed);
    if (!agent.ActiveAndEnabled()) {
        // Done while the agent is still off, so that it starts out facing as the body does.
        if (body) agent.SetRotation(body->rotation());
        agent.Activate();
    }
    // Closing in on the target, locked, a body slides round it or strikes: only an unlocked
    // walk is held, the one that stands pressed behind others.
    if (closes) ForgetHold();
    if (t && body && !closes && HoldsPlace(*body, *t)) {
        if (!agent.IsStopped()) agent.SetIsStopped(true);
    } else {
        if (agent.IsStopped()) agent.SetIsStopped(false);
        if (t) agent.SetDestination(t->position());
    }
    agent.SetSpeed(LaggedSpeed(speed));
    if (closes) {
        if (!aiEntity.TargetLocked() && t) aiEntity.LockTarget(t);
    } else {
        if (aiEntity.TargetLocked()) aiEntity.LockTarget(nullptr);
        LookNavigator();
    }
    aiEntity.SetMovementDeltas(forward, side);
}

void AIstate::ForgetHold() {
    stillFrame_ = -1;
    holding_ = false;
}

// The first call, a skipped frame or too large a shift sets new anchors and counts no time: with
// frames of 0.1 s, the second frame after that is the first that can hold. Once begun, a hold
// lasts until one of these or ForgetHold ends it, without looking at the path again.
bool AIstate::HoldsPlace(const engine::Transform& body, const engine::Transform& target) {
    const engine::Vector3 at = body.position();
    const engine::Vector3 goal = target.position();
    // A frame without this call breaks the watch: the body may have been steered otherwise.
    const int64_t frame = engine::Time::frameCount();
    const bool watched = stillFrame_ >= 0 && frame - stillFrame_ <= 1;
    // A state may move twice in one frame: the frame's time counts once.
    const bool newFrame = frame != stillFrame_;
    stillFrame_ = frame;
    if (!watched || engine::Vector3::Distance(at, bodyAnchor_) > kHoldMove ||
        engine::Vector3::Distance(goal, targetAnchor_) > kHoldMove) {
        bodyAnchor_ = at;
        targetAnchor_ = goal;
        stillFor_ = 0.0f;
        holding_ = false;
        return false;
    }
    if (holding_) return true;
    if (newFrame) stillFor_ += engine::Time::deltaTime();
    if (stillFor_ < kHoldAfter) return false;
    // Round a wall the agent leads the body another way: only a straight path is held.
    const float remaining = agent.RemainingDistance();
    // A negative remaining distance never holds. With the target 2 m from the agent, a path up to
    // 2.05 m counts as straight.
    holding_ = remaining >= 0.0f &&
               remaining <= engine::Vector3::Distance(agent.NextPosition(), goal) + kStraightSlack;
    return holding_;
}

void AIstate::LookNavigator() {
    engine::Transform* body = aiEntity.BrainBody();
    if (!body) return;
    engine::Vector3 heading = agent.Forward();
    heading.y = 0;
    // An agent facing straight up or down gives no heading, so the body keeps its rotation.
    if (heading.sqrMagnitude() < 1e-8f) return;
    // The blend is the rotation speed times the physics step, though it runs each frame.
    const float blend = aiEntity.RotationSpeed() * engine::Time::fixedDeltaTime();
    body->SetRotation(engine::Quaternion::Slerp(body->rotation(),
                                                engine::Quaternion::LookRotation(heading), blend));
}

// True means a hit was left in the budget and the attack event is set. With ignoreSee off, a
// target beside or behind the body returns before anything is touched; an empty budget still
// switches the agent off and releases the lock.
bool AIstate::ShortDistanceLogic(bool ignoreSee, bool decreases) {
    engine::Transform* t = target();
    engine::Transform* body = aiEntity.BrainBody();
    if (!t || !body) return false;
    if (!ignoreSee && body->InverseTransformPoint(t->position()).z <= 0) return false;
    wantLock = aiEntity.hitCounter > 0;
    agent.DisableAgent();
    if (aiEntity.hitCounter > 0) {
        if (!aiEntity.TargetLocked()) {
            if (decreases) aiEntity.SetMovementDeltas(0, 0);
            aiEntity.LockTarget(t);
        }
        aiEntity.SetNextEvent(1);
        return true;
    }
    if (aiEntity.TargetLocked()) aiEntity.LockTarget(nullptr);
    return false;
}

// True comes only from a cast with ignoreSee, made with the target locked. False covers both no
// cast at all and a cast that released the lock, so it does not say whether the spell was cast.
bool AIstate::CastSpell(int id, bool ignoreSee) {
    engine::Transform* t = target();
    if (!t) return false;
    if (!ignoreSee && aiEntity.DontSeeObject(t->position())) return false;
    wantLock = ignoreSee;
    aiEntity.CastSpellById(id);
    agent.DisableAgent();
    if (ignoreSee) {
        if (!aiEntity.TargetLocked()) {
            aiEntity.SetMovementDeltas(0, 0);
            aiEntity.LockTarget(t);
        }
        return true;
    }
    if (aiEntity.TargetLocked()) aiEntity.LockTarget(nullptr);
    return false;
}

void AIstate::CastSealed(int index) {
    aiEntity.SetMovementDeltas(0, 0);
    engine::Transform* t = target();
    if (!aiEntity.TargetLocked() && t) aiEntity.LockTarget(t);
    aiEntity.CallSpecialSealed(index);
}

}  // namespace tharnvale
