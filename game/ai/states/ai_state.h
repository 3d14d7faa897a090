#pragma once
// The behaviour state base: one instance per state and NPC, owned by its model's state
// array. It keeps the tracked target and offers what every state does: measure the squared
// distance to the target, move toward it through the agent, try an attack or a cast, and
// cast a special attack.
//
// The target is held weakly: a target that is none, or whose object was destroyed, reads
// as none, and a combat state then gives up as when the target is out of reach.
//
// Two clocks: frame-time timers take engine::Time::deltaTime(), the others advance by the
// physics step length once per frame (engine::Time::fixedDeltaTime()).

#include <optional>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/ai/ai_brain_host.h"
#include "game/ai/ai_navigator.h"

namespace tharnvale {

class AIstate {
public:
    // A random side is this far to either side.
    static constexpr float kSideStep = 0.5f;

    AIstate(AINavigator& agent, AIBrainHost& aiEntity) : agent(agent), aiEntity(aiEntity) {}
    virtual ~AIstate() = default;
    AIstate(const AIstate&) = delete;
    AIstate& operator=(const AIstate&) = delete;

    // --- virtual operations, in slot order ---
    virtual void TrackTransform(engine::Transform* target);
    virtual void Activate() {}
    virtual void Execute() {}
    virtual bool ShortDistanceLogic(bool ignoreSee, bool decreases);
    virtual bool CastSpell(int id, bool ignoreSee);
    // What the log calls the state.
    virtual const char* Label() const { return "combat"; }

    // --- shared operations ---
    // The squared distance to the target; none without one.
    std::optional<float> GetDistanceForTarget() const;
    bool CheckDistanceForAttack() const;
    void Movement(float speed, float angularSpeed, float forward, float side, bool closes = false);
    void LookNavigator();
    void CastSealed(int index);

    // The tracked target, or null once none or destroyed.
    engine::Transform* target() const;
    bool wantLock = false;

protected:
    // The agent's speed with its lead on the body taken off, so that it waits for the body.
    float LaggedSpeed(float speed) const;
    // -0.5 when a draw in [0, 1) is above 0.49, else 0.5.
    float RandomSide();
    // The common start of a combat state: false when it must do nothing more this frame
    // (an action runs, or the target is none or out of reach, whereupon it gives up).
    bool CombatStart(float giveUp, float& d);

    AINavigator& agent;
    AIBrainHost& aiEntity;

private:
    engine::Ref<engine::SceneObject> transform_;
};

}  // namespace tharnvale
