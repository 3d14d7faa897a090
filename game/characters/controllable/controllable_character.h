#pragma once
// The character that acts by itself in this client: the player's own, the NPCs and the
// allies placed in a scene. It adds to the base's visible actions their timing (routines
// that resume over physics steps), the stamina and stagger rules and the replication of
// each action, and it drives movement and weapons every physics step.
//
// Two kinds of copy: the authoritative one (not synchronised, or its stream is this
// device's) runs every action in full; a replica (synchronised, stream owned elsewhere)
// plays only the visible part. "Sent when owned" below means: when synchronised and the
// stream is this device's, the stream's call of the same name is made after the local
// effect.
//
// Action buffer: an attack (1), roll (2) or spell cast (3) asked for while another action
// runs waits in nextEventPQ; the first physics step after the running action unlocks
// events starts it instead of moving. While an action runs the first request wins; when
// nothing runs, a later request replaces the buffered one once the last action has run
// longer than writeTimerTreshold[code].
//
// Routines: at most one action routine per character (InfoComponent.RoutineCurrentEvent;
// starting one stops the previous, except the roll, the door wait and the forced deaths).
// Healing and falling run beside it with handles of their own. All of them run on the
// entity manager's object, hold the character's life token and end without touching it
// once it is gone. Their clocks advance by currentFFrame, the length of the current physics
// step; the stagger, wall break, landing, resurrection, healing and door waits are timed in
// seconds. The combo window is measured on the frame-advanced global clock.
//
// The operations live in one file per concern: this class's driving, buffer, wiring,
// turning, lock-on and equipment (controllable_character.cpp); melee attacks and combos
// (controllable_attacks.cpp); block, parry, roll, stagger, wall break and falling
// (controllable_defence.cpp); damage intake, stat changes, death and resurrection
// (controllable_damage.cpp); spell casting and healing (controllable_spells.cpp).
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/characters/entity/character_entity.h"
#include "game/data/model/attack_info.h"
#include "game/data/model/meta_spell.h"

namespace tharnvale {

class WeaponObject;
class WeaponSwing;
class CotrollableMovementComponent;

class ControllableCharacter : public CharacterEntity {
public:
    // Action codes of the buffer.
    static constexpr int kNoEvent = -1;
    static constexpr int kAttackEvent = 1;
    static constexpr int kRollEvent = 2;
    static constexpr int kCastEvent = 3;
    // Values lastAttackTime takes when something breaks the combo.
    static constexpr double kComboResetIdle = -99;
    static constexpr double kComboResetEquip = -9999;
    static constexpr double kComboResetAction = 0;
    // Faster than this speed factor the character sprints, and attacks out of the sprint.
    static constexpr float kSprintAttackSpeedAdditive = 1.45f;
    // Stamina regeneration per tick with the shield raised and lowered.
    static constexpr int kBlockStaminaRegen = 4;
    static constexpr int kFreeStaminaRegen = 8;
    // An attack animation that has not reached its "ONFIRE" state after this long gives up:
    // the attack ends as if it had run, so the character is never locked for good.
    static constexpr float kAttackReadyBoundSeconds = 2.0f;
    // A shot leaves from this far left of the missile in hand.
    static constexpr float kShotOffsetRight = 0.3f;
    // The trail of a segment goes out this long before the segment ends.
    static constexpr float kTrailEarlyEnd = 0.2f;

    ControllableCharacter();
    ~ControllableCharacter() override;

    // --- fields, in declaration order ---
    // The buffered action: kNoEvent, or an action code.
    int nextEventPQ = kNoEvent;
    // Running time of executing actions since the last buffered action started (frame time).
    float writeTimer = -1;
    // Per action code, the running time after which a newer request replaces a buffered one.
    std::array<float, 4> writeTimerTreshold = {0.0f, 0.2f, 0.4f, 0.2f};
    // Spell id of a buffered cast (the player's cast request writes it).
    int latestMetaSpellID = 0;
    // Code of the action now executing, kNoEvent for none.
    int executionEventPQ = kNoEvent;
    // The shield state for which the stamina regeneration was last set.
    bool recalcStaminaCrunch = false;
    // Length of the current physics step.
    float currentFFrame = 0;
    // A wall break is ignored while set; nothing sets it.
    bool wallBreakProtected = false;
    // Stagger protection: a stagger without its ignore flag is dropped while set.
    bool protectBalance = false;
    // Index in the move set's combo of the current or last combo step.
    int CurrentComboAttack = 0;
    // Global clock time of the last combo step.
    double lastAttackTime = kComboResetIdle;
    // Camera shake of the current hit segment (the player's character keeps them).
    float lastShakeDuration = 0;
    float lastShakeStrenght = 0;
    // The healing routine, apart from the current action routine.
    engine::RoutineHandle healCoroutine;
    // Whole seconds of healing elapsed.
    float regenTime = 0;
    // The falling routine, apart from the current action routine: one fall at a time.
    engine::RoutineHandle fallingCoroutine;
    // The running parry routine (also the current action routine while it runs), so that an
    // action started beside it can stop it.
    engine::RoutineHandle parryCoroutine;

    // --- virtual operations added here, in slot order ---
    virtual void SetMovementDeltas(float vert, float hor);
    virtual void ExecuteAttack();
    virtual void SimpleAttack(int number);
    virtual void ExecuteRoll();
    virtual void CallSpecialSealed(const AttackInfo& customAttackInfo);
    virtual void ExecuteBlockShield();
    virtual void PayAttack(int countSt);
    virtual void AfterAttack();
    virtual void CustomAttackAction(const HitSegment& segment, bool& shooted, float time);
    virtual void SetCustomAttributes(std::span<const float> floatt);
    virtual void ActiveHitCollision(int WeaponBoxNumber);
    virtual float CorrectXcor();
    virtual void FallDamage(double val);

    // --- overrides of the base, in slot order ---
    using CharacterEntity::AddStackStatus;
    using CharacterEntity::CallSpecialSealed;
    void AddStackStatus(const std::shared_ptr<const MetaSpell>& metaSpell,
                        int indexDefine) override;
    void LockTarget(engine::Transform* target) override;
    void Parry() override;
    SkinWearObject* EquipWear(std::uint32_t id, int state) override;
    void ExecutePhysic() override;
    void ExecuteUpdate(float tickRate) override;
    void SetWeapon(std::uint32_t id, int state, bool ignoreAnimator) override;
    void UnEquipWeapon() override;
    void UnEquip(int slotIndex) override;
    void WallBreak() override;
    void RotateWhenMoving(float angleComparison) override;
    void OpenDoor(const engine::Vector3& pos, const engine::Vector3& look,
                  engine::Action<bool> Opened) override;
    void ExecuteDeath() override;
    void ExecuteRessurection(bool immediatly) override;
    void ExecuteDisbalanced(float val, bool forward, bool ignore) override;
    void ExecuteRoll(float forward, float side) override;
    void ExecuteHealing() override;
    void ExecuteAttack(int number) override;
    void ExecuteCastSpell(int metaSpellID, std::shared_ptr<const MetaSpell> metaSpell) override;
    void Restore(std::span<const int> restored) override;
    void Resed() override;
    void GettedDamage(const std::string& sender, int damaged, int disBalance,
                      const engine::Vector3& particlePoint) override;
    void DefenceChanged() override;
    void AddedTickValue(std::span<const int> type, std::span<const int> val) override;
    void RemovedTickValue(std::span<const int> type, std::span<const int> val) override;
    void DropLockTarget() override;
    void ManaBurn(int val) override;

    // --- the action buffer ---
    void SetNextEvent(int nE);
    void SetEventAttack() { SetNextEvent(kAttackEvent); }
    // Runs the buffered action (from the physics step only).
    void NextEvent();

    // --- turning ---
    void RotationRootByRM(float angleComparison);

    // --- attacks ---
    void SprintAttack();
    void DodgeAttack();

    // --- falling ---
    // The movement's fall start: locks the character until it lands.
    void FallingEvent();

    // --- damage view ---
    // A hit shown without stagger or death test.
    void DamageView(int show, const engine::Vector3& particlePoint);

    // --- spell casting (controllable_spells.cpp) ---
    // The herb's sound, played 0.3 s into its "ONFIRE" state.
    static constexpr const char* kEatingSound = "EatingSound";
    void PrepareCastSpell();
    void AfterCastSpell();
    // The release of a magical cast: the effect from the pool at the body's hand height, and
    // where it applies. Null when nothing could be released.
    EffectObject* MagicalSpellRealise(const std::shared_ptr<const MetaSpell>& spellInfo,
                                      engine::Transform* wrapper);
    // The release of an arm cast: the box on the hands, applying the spell to each body.
    EffectObject* ArmSpellRealise(const std::shared_ptr<const MetaSpell>& spellInfo);
    void CastSpellLogic(const std::shared_ptr<const MetaSpell>& spellInfo,
                        EffectObject* effectObject);
    void SphereCastArea(const engine::Vector3& position,
                        const std::shared_ptr<const MetaSpell>& spellInfo);
    // Why the spell cannot be cast as its record stands; empty when it can.
    static std::string CastRefusal(const MetaSpell& spell);

    // The authoritative copy: not synchronised, or its stream is this device's.
    bool Authoritative() const;
    // Synchronised and its stream is this device's: what it does is sent.
    bool SendsWhenOwned() const;
    // The combo starts over at step 0 with lastAttackTime set to `sentinel`.
    void ResetCombo(double sentinel);
    // Shorthand for the movement component as built here (null without a body).
    CotrollableMovementComponent* ControllableMovement() const;

protected:
    void SetUniqueComponents() override;
    void SubscribeMCFull() override;
    void SubscribeWeapon() override;

    // Starts `routine` as the current action routine, stopping the previous one first.
    void StartCurrentRoutine(engine::Routine routine);
    // Starts it as the current action routine without stopping the previous one.
    void StartCurrentRoutineBeside(engine::Routine routine);
    void StopCurrentRoutine();
    void StopRoutineHandle(engine::RoutineHandle& handle);

    // --- routines ---
    // The attack routine holds its own copy of its step (the move set may be replaced while
    // it swings). Give it `StepCopy(step)`: the copy is made in the buffers of the last
    // routine's, handed back when that routine's frame went, so a swing asks the heap for
    // nothing once steps of its shape have been seen.
    engine::Routine AttackRoutine(HitInfo step);
    HitInfo StepCopy(const HitInfo& step);
    // The copies' room made when a weapon is taken, not at the first swing: the buffers of
    // the move set's largest step.
    void MakeStepRoom();
    engine::Routine Net_AttackRoutine(HitInfo step);
    engine::Routine OpenDoorRoutine();
    engine::Routine ParryRoutine();
    engine::Routine RollRoutine(float forward, float side);
    engine::Routine DisbalanceRoutine(float t);
    engine::Routine WallBreakRoutine();
    engine::Routine FallingRoutine();
    engine::Routine RessurectionRoutine(bool immediatly);
    engine::Routine HealingRoutine();
    // Both cast routines: they differ only in their release, a pooled effect at the hand
    // (magical) or the arm's own (ArmSpellRealise).
    enum class CastRelease { Arm, Magical };
    engine::Routine CastRoutine(std::shared_ptr<const MetaSpell> spell, CastRelease release);
    // Counts 0.4 s of frames down, then calls `afterFall` (the forced deaths).
    engine::Routine DeadFalling(std::function<void()> afterFall);

    // The weapon swing of the running attack routine, or null between attacks.
    WeaponSwing* attackSwing = nullptr;
    // The buffers the next StepCopy fills (see AttackRoutine).
    HitInfo spareStep;

private:
    // A stagger or wall break lowers a raised shield: flag, arm layer and, when synchronised,
    // the block change.
    void LowerShieldForInterruption();
};

}  // namespace tharnvale
