#pragma once
// What a behaviour model and its states read of their NPC and ask it to do. The NPC
// character implements it; the brain knows nothing else of characters, so a model and its
// states run the same over a real body and over a test's stand-in.
//
// Every distance the brain compares is squared, against the thresholds unchanged.
//
// Main thread only.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "game/ai/ai_navigator.h"

namespace tharnvale {

class AIBrainHost {
public:
    virtual ~AIBrainHost() = default;

    // --- what the NPC was set up with ---
    float _distanceAttack = 3;  // squared attack distance
    float _rangeAgr = 10;       // aggro radius; the give-up distance derives from it
    std::vector<float> Move_Speed = {1.45f, 4.0f};  // walk, run
    int hitCounter = 2;                             // hits left in the combo budget
    float _timeRestoreHitCounter = 0;               // seconds the budget takes to refill
    std::vector<engine::Vector3> patrolPoints;      // empty: no patrol
    engine::Vector3 _spawnPoint;
    std::string _mobName;

    // --- fight messages ---
    // Whether a hate change with at most one entry should still start a fight.
    bool WantFightMessage = false;
    engine::Event<std::string, bool> WantFightCallback;
    engine::Event<> TargetCanceled;
    // One refill of HP when a received state reports the NPC dead.
    bool SecondLife = false;

    // The give-up distance is the aggro radius to this power (squared distances).
    static constexpr float kGiveUpPower = 2.28f;
    // Worked out once for the aggro radius, however many of the NPC's states ask for it.
    float GiveUpDistance() const {
        if (giveUpFor_ != _rangeAgr) {
            giveUpFor_ = _rangeAgr;
            giveUp_ = std::pow(_rangeAgr, kGiveUpPower);
        }
        return giveUp_;
    }

    float WalkSpeed() const { return Move_Speed.empty() ? 0.0f : Move_Speed[0]; }
    float RunSpeed() const { return Move_Speed.size() < 2 ? WalkSpeed() : Move_Speed[1]; }

    // --- the body ---
    // The body root; null without a body (a state then does nothing).
    virtual engine::Transform* BrainBody() = 0;
    virtual std::string BrainGUID() const = 0;
    // An action runs: the states wait.
    virtual bool EventsLocked() const = 0;
    virtual bool TargetLocked() const = 0;
    // Locks onto the target (the body faces it and can strafe); null unlocks.
    virtual void LockTarget(engine::Transform* target) = 0;
    // Through the character: also restarts the combo when nothing is buffered.
    virtual void SetMovementDeltas(float forward, float side) = 0;
    // On the movement component, nothing else.
    virtual void SetAxesDirect(float forward, float side) = 0;
    // Degrees per second of the movement component.
    virtual float RotationSpeed() const = 0;
    // The movement uses its character controller.
    virtual bool CCEnabled() const = 0;
    // The facing test of the movement component: the point is not in sight.
    virtual bool DontSeeObject(const engine::Vector3& point) const = 0;
    // The navigator whose forward and right steer the body.
    virtual void SetNavigator(engine::Transform* navigator) = 0;

    // --- actions ---
    // Buffers an action for the next physics step (1: the budgeted combo attack).
    virtual void SetNextEvent(int action) = 0;
    virtual void CastSpellById(int metaSpellID) = 0;
    virtual void CallSpecialSealed(int number) = 0;
    virtual void ExecuteBlock(bool enabled) = 0;
    // The shield is up.
    virtual bool ShieldRaised() const = 0;
    // Combo step `number` outside the budget; one the combo lacks is logged and skipped.
    virtual void ExecuteAttackNumber(int number) = 0;
    // Puts weapon item `id` in hand in weapon state `state`, the animator left as it is.
    virtual void TakeWeapon(std::uint32_t id, int state) = 0;
    virtual void ExecuteRoll(float forward, float side) = 0;
    virtual void ArmShield(bool armed) = 0;
    virtual void SetActiveAgrCollider(bool active) = 0;

    // --- HP, for the health label and the first boss's stages ---
    virtual int CurrentHP() const = 0;
    virtual int MaxHP() const = 0;

    // --- the world around it ---
    // The lock collider of a character the entity manager knows; null for none.
    virtual engine::Transform* LockColliderOf(const std::string& guid) = 0;
    // The body of a character the entity manager knows; null for none.
    virtual engine::Transform* BodyOf(const std::string& guid) = 0;
    virtual std::string PlayerGUID() const = 0;
    // Makes a companion from a template and brings it to life; null when it cannot.
    virtual AIBrainHost* CreateCompanion(const std::string& key, const engine::Vector3& position,
                                         const engine::Vector3& euler) = 0;

    // The NPC's path-finding agent; the real one unless a test gives its own.
    virtual std::unique_ptr<AINavigator> MakeNavigator(const AINavigatorSettings& settings) {
        return MakeNavAgentNavigator(settings);
    }

    // Seeded draws of this NPC's brain.
    engine::Random& random() { return random_; }

private:
    engine::Random random_{1};
    // The radius giveUp_ was worked out for; none at first.
    mutable float giveUpFor_ = std::numeric_limits<float>::quiet_NaN();
    mutable float giveUp_ = 0;
};

}  // namespace tharnvale
