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

#include <cstdint>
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
    // The agent's turning speed in degrees a second: every state's but a few bosses'.
    static constexpr float kFullTurn = 360.0f;
    // Forward axis values of the movement shapes below.
    static constexpr float kRunAhead = 1.0f;
    static constexpr float kWalkAhead = 0.5f;
    static constexpr float kStepBack = -0.5f;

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
    // The shapes of Movement the states share. Unlocked, the body turns with the agent;
    // locked (`closes`), it faces the target and the side axis circles it.
    // Runs at the target, unlocked: axes (1, 0).
    void Charge(float speed, float angularSpeed = kFullTurn) {
        Movement(speed, angularSpeed, kRunAhead, 0, /*closes=*/false);
    }
    // Walks toward the target, unlocked: axes (0.5, 0).
    void Approach(float speed, float angularSpeed = kFullTurn) {
        Movement(speed, angularSpeed, kWalkAhead, 0, /*closes=*/false);
    }
    // Walks toward the target facing it: axes (0.5, 0), locked.
    void ApproachFacing(float speed) { Movement(speed, kFullTurn, kWalkAhead, 0, /*closes=*/true); }
    // Steps back facing the target: axes (-0.5, 0), locked.
    void BackOff(float speed) { Movement(speed, kFullTurn, kStepBack, 0, /*closes=*/true); }
    // Circles the target facing it, to the side `side` gives: axes (0, side), locked.
    void Strafe(float speed, float side) { Movement(speed, kFullTurn, 0, side, /*closes=*/true); }
    void LookNavigator();
    void CastSealed(int index);

    // The tracked target, or null once none or destroyed.
    engine::Transform* target() const;
    bool wantLock = false;

    // A body walking on toward a target that stands (unlocked), and held where it is by those
    // in its way, holds its agent too: within kHoldMove of where it was for kHoldAfter seconds,
    // with the target as still and nothing but bodies between them (the path straight), its agent
    // stops instead of being sent after the target again every frame. The body presses on as
    // before. Either moving further than kHoldMove sets the agent off again.
    static constexpr float kHoldMove = 0.005f;
    static constexpr float kHoldAfter = 0.2f;
    // How much longer than the straight way (m) a path may be and still count as straight.
    static constexpr float kStraightSlack = 0.05f;
    bool Holding() const { return holding_ && agent.IsStopped(); }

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
    // Whether the agent is to hold its place this frame (see kHoldMove).
    bool HoldsPlace(const engine::Transform& body, const engine::Transform& target);
    void ForgetHold();

    engine::Ref<engine::SceneObject> transform_;
    bool holding_ = false;
    float stillFor_ = 0.0f;
    int64_t stillFrame_ = -1;
    engine::Vector3 bodyAnchor_;
    engine::Vector3 targetAnchor_;
};

}  // namespace tharnvale
