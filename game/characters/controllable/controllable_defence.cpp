// Block, parry, roll and dodge, stagger, wall break and falling: the defensive actions and
// the states that interrupt whatever the character was doing. Each runs as a routine on the
// entity manager's object; the parry, roll and dodge clocks advance by currentFFrame, the
// stagger, wall break and landing waits are timed in seconds.

#include <cmath>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/stream_component.h"

namespace tharnvale {

namespace {

// The parry's turning runs this long after its attack state begins.
constexpr double kParryRoutineSeconds = 0.7;
// What a parry costs (the player's character pays it).
constexpr int kParryStaminaCost = 10;
// A locked-on character pulling back further than this dodges backwards.
constexpr float kPullBackAxis = -0.05f;
constexpr float kBackDodge = -0.1f;
// Moving faster than this, an unlocked character rolls rather than back-steps.
constexpr float kMovingFactor = 0.05f;
// A standing back-step: the animation alone carries the character.
constexpr float kBackStep = -1.0f;
// In the last part of a roll the look point follows the stick again.
constexpr float kRollSteerSeconds = 0.3f;
// A stagger's protected phase ends this long before its length; the recovery lasts this long.
constexpr float kStaggerProtectShortfall = 0.15f;
constexpr float kStaggerRecoverSeconds = 0.35f;
// The stamina regeneration for the rest of the frame in which a stagger lowers the shield.
constexpr int kStaggerStaminaRegen = 5;

}  // namespace

// --- block and parry ---

void ControllableCharacter::ExecuteBlockShield() {
    InfoComponent.ShieldBlock = !InfoComponent.ShieldBlock;
    if (AnimatorComponent) AnimatorComponent->ChangeLeftArmLayerValue(InfoComponent.ShieldBlock);
    if (SendsWhenOwned()) StreamComponent->SendBlock(InfoComponent.ShieldBlock);
}

void ControllableCharacter::LowerShieldForInterruption() {
    if (!InfoComponent.ShieldBlock) return;
    InfoComponent.ShieldBlock = false;
    if (AnimatorComponent) AnimatorComponent->ChangeLeftArmLayerValue(false);
    if (InfoComponent.Sync && StreamComponent) StreamComponent->SendBlock(false);
}

void ControllableCharacter::Parry() {
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.ShieldBlock = false;
    InfoComponent.Dodge = false;
    PayAttack(kParryStaminaCost);
    if (AnimatorComponent) AnimatorComponent->ExecuteParry();
    StartCurrentRoutine(ParryRoutine());
    ResetCombo(kComboResetIdle);
    if (SendsWhenOwned()) StreamComponent->ExecuteParry();
}

engine::Routine ControllableCharacter::ParryRoutine() {
    const std::weak_ptr<const bool> alive = lifeToken();
    float time = 0;
    InfoComponent.CurrentlyOnlywalk = false;
    if (AnimatorComponent) {
        AnimatorComponent->SetMoveValues(0, 0);
        AnimatorComponent->SetAnimationPhysic(true);
    }
    // Frame by frame until the parry's attack state runs.
    while (AnimatorComponent && !AnimatorComponent->AttackReady()) {
        co_await engine::NextFrame();
        if (alive.expired()) co_return;
    }
    while (static_cast<double>(time) <= kParryRoutineSeconds) {
        if (MovementComponent)
            MovementComponent->CustomAttackRotation(CharacterStaticInfo::ParryCurve.Evaluate(time));
        InfoComponent.CanParry =
            CharacterStaticInfo::ParryStartTime < time && time < CharacterStaticInfo::ParryEndTime;
        time += currentFFrame;
        co_await engine::FixedStep();
        if (alive.expired()) co_return;
    }
    AfterAttack();
    if (MovementComponent) MovementComponent->RecalcAngeComparison();
    InfoComponent.CurrentlyOnlywalk = false;
    InfoComponent.CanParry = false;
    protectBalance = false;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
}

// --- roll and dodge ---

void ControllableCharacter::ExecuteRoll() {
    float forward = kBackStep;
    if (const tharnvale::MovementComponent* movement = MovementComponent.get()) {
        if (InfoComponent.TargetLocked)
            forward = movement->CurrentSprint() || movement->GetVertAxis() > kPullBackAxis
                          ? 0.0f
                          : kBackDodge;
        else
            forward = movement->CurrentMovementFactor() > kMovingFactor ? 0.0f : kBackStep;
    }
    ExecuteRoll(forward, 0);
}

void ControllableCharacter::ExecuteRoll(float forward, float side) {
    // A peer's malformed roll is a plain roll rather than a move to nowhere.
    if (!std::isfinite(forward) || !std::isfinite(side)) forward = side = 0;
    executionEventPQ = kRollEvent;
    if (SendsWhenOwned()) StreamComponent->ExecuteRoll(forward, side);
    if (!Authoritative()) {
        CharacterEntity::ExecuteRoll(forward, side);
        return;
    }
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.ShieldBlock = false;
    // A routine still current while events are unlocked is a parry: it would unlock events
    // and end the action in the middle of the roll, so the roll takes its place. Under a lock
    // the earlier routine owns the lock and keeps running beside the roll.
    if (!InfoComponent.CurrentlyEventsLocked) StopCurrentRoutine();
    InfoComponent.CurrentlyEventsLocked = true;
    StartCurrentRoutineBeside(RollRoutine(forward, side));
}

engine::Routine ControllableCharacter::RollRoutine(float forward, float side) {
    const std::weak_ptr<const bool> alive = lifeToken();
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.CanParry = false;
    StatComponent.Stamina().Freeze(true);
    StatComponent.Stamina().RemoveCurrent(CharacterStaticInfo::RollStaminaCost);
    CharacterEntity::ExecuteRoll(forward, side);
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
    float rollingTime = 0;
    if (forward != 0) {
        rollingTime = CharacterStaticInfo::Dodge_Time;
        engine::Vector3 direction = engine::Vector3::zero();
        if (const engine::Transform* body = BodyRoot()) {
            if (std::abs(forward) > std::abs(side))
                direction = body->forward() * (forward > kDodgeAxisThreshold ? 1.0f : -1.0f);
            else
                direction = body->right() * (side > kDodgeAxisThreshold ? 1.0f : -1.0f);
        }
        while (rollingTime > 0) {
            if (forward != kBackStep && MovementComponent)
                MovementComponent->MoveByACertainDirection(
                    direction, CharacterStaticInfo::dodgeSpeedCurve.Evaluate(rollingTime));
            rollingTime -= currentFFrame;
            co_await engine::FixedStep();
            if (alive.expired()) co_return;
        }
    } else {
        rollingTime = CharacterStaticInfo::Rolling_Time;
        engine::Vector3 lookPoint =
            MovementComponent ? MovementComponent->GetLookPoint() : engine::Vector3::zero();
        while (rollingTime > 0) {
            if (MovementComponent)
                MovementComponent->RotationAndMove(
                    lookPoint, CharacterStaticInfo::rollSpeedCurve.Evaluate(rollingTime));
            rollingTime -= currentFFrame;
            // The player steers the end of the roll.
            if (rollingTime < kRollSteerSeconds && MovementComponent)
                lookPoint = MovementComponent->GetLookPoint();
            co_await engine::FixedStep();
            if (alive.expired()) co_return;
        }
    }
    if (MovementComponent) MovementComponent->RecalcAngeComparison();
    StatComponent.Stamina().Freeze(false);
    InfoComponent.CurrentlyEventsLocked = false;
    executionEventPQ = kNoEvent;
}

// --- stagger ---

void ControllableCharacter::ExecuteDisbalanced(float val, bool forward, bool ignore) {
    // Not a number is no stagger (it would otherwise pass every band to the longest); a dead
    // character's stagger would unlock its events when it ends.
    if (!std::isfinite(val) || dead) return;
    if (!ignore && protectBalance) return;
    const float t = GetTimeDisbalance(val);
    if (t < 0) return;
    StopCurrentRoutine();
    StatComponent.AllFreeze(false);
    InfoComponent.CanParry = false;
    if (MovementComponent) MovementComponent->Sprint(false);
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
    CharacterEntity::ExecuteDisbalanced(val, forward, ignore);
    InfoComponent.CurrentlyOnlywalk = false;
    ResetCombo(kComboResetAction);
    if (Authoritative()) StartCurrentRoutine(DisbalanceRoutine(t));
    if (AnimatorComponent) AnimatorComponent->SetAnimationCM(false);
    if (SendsWhenOwned()) StreamComponent->DisBalanced(val, forward);
}

engine::Routine ControllableCharacter::DisbalanceRoutine(float t) {
    const std::weak_ptr<const bool> alive = lifeToken();
    InfoComponent.CurrentlyEventsLocked = true;
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.CanParry = false;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
    if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get())
        weapon->EnableCollision(false);
    if (InfoComponent.ShieldBlock) {
        StatComponent.ChangeStaminaRegenValue(kStaggerStaminaRegen);
        LowerShieldForInterruption();
    }
    protectBalance = true;
    co_await engine::Seconds(t - kStaggerProtectShortfall);
    if (alive.expired()) co_return;
    protectBalance = false;
    co_await engine::Seconds(kStaggerRecoverSeconds);
    if (alive.expired()) co_return;
    if (AnimatorComponent) AnimatorComponent->ExecuteBalanced();
    protectBalance = false;
    InfoComponent.CurrentlyEventsLocked = false;
}

// --- wall break ---

void ControllableCharacter::WallBreak() {
    if (wallBreakProtected) return;
    CharacterEntity::WallBreak();
    if (!Authoritative()) return;
    ResetCombo(kComboResetAction);
    StartCurrentRoutine(WallBreakRoutine());
    if (AnimatorComponent) AnimatorComponent->SetAnimationCM(false);
    if (SendsWhenOwned()) StreamComponent->WallBreak();
}

engine::Routine ControllableCharacter::WallBreakRoutine() {
    const std::weak_ptr<const bool> alive = lifeToken();
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.CanParry = false;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
    InfoComponent.CurrentlyEventsLocked = true;
    StatComponent.Stamina().Freeze(true);
    if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get()) {
        if (WeaponObject* second = weapon->SecondWeapon()) second->EnableCollision(false);
        weapon->EnableCollision(false);
    }
    LowerShieldForInterruption();
    co_await engine::Seconds(CharacterStaticInfo::WallBreakTime);
    if (alive.expired()) co_return;
    StatComponent.Stamina().Freeze(false);
    InfoComponent.CurrentlyEventsLocked = false;
}

// --- falling ---

void ControllableCharacter::FallDamage(double) {}

void ControllableCharacter::FallingEvent() {
    // One fall at a time: the movement asks again whenever something unlocks events in the
    // air, and a second routine would land (and hurt) a second time.
    if (fallingCoroutine.IsRunning()) return;
    ResetCombo(kComboResetAction);
    fallingCoroutine = Singleton<EntityManager>::Current().StartRoutine(FallingRoutine());
}

engine::Routine ControllableCharacter::FallingRoutine() {
    const std::weak_ptr<const bool> alive = lifeToken();
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.CanParry = false;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
    InfoComponent.ShieldBlock = false;
    InfoComponent.CurrentlyEventsLocked = true;
    Falling();
    if (InfoComponent.Sync && StreamComponent) StreamComponent->SendFalling();
    float time = 0;
    while (!MovementComponent || !MovementComponent->IsGround()) {
        time += engine::Time::fixedDeltaTime();
        co_await engine::FixedStep();
        if (alive.expired()) co_return;
        if (!MovementComponent) break;
        // The locked movement pass does not move the capsule: gravity is applied here, or the
        // character would hang in the air for good. Once something unlocks events in the air,
        // the movement pass carries it again.
        if (InfoComponent.CurrentlyEventsLocked && !InfoComponent.CurrentlyOnlywalk)
            MovementComponent->MoveByACertainDirection(engine::Vector3::zero(), 0);
    }
    FallDamage(time);
    if (alive.expired() || dead) co_return;
    if (time < CharacterStaticInfo::Medium_Time_Falling) {
        Landing();
        if (InfoComponent.Sync && StreamComponent) StreamComponent->SendLanding();
        co_await engine::Seconds(CharacterStaticInfo::After_Land_Time);
    } else {
        HardLanding();
        if (InfoComponent.Sync && StreamComponent) StreamComponent->HardLanding();
        co_await engine::Seconds(CharacterStaticInfo::After_Hard_Land_Time);
    }
    if (alive.expired()) co_return;
    InfoComponent.CurrentlyEventsLocked = false;
}

}  // namespace tharnvale
