// Driving of the controllable character: construction, movement wiring, the action buffer,
// the per-frame and per-step operations, turning, lock-on, equipment and the door wait.

#include "game/characters/controllable/controllable_character.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/stream_component.h"

namespace tharnvale {

namespace {

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

// Emptying this slot in UnEquip also drops a raised block.
constexpr int kShieldSlotIndex = 5;
// The turn on the spot takes this long per degree.
constexpr float kRootTurnSecondsPerDegree = 1.5f;

}  // namespace

ControllableCharacter::ControllableCharacter() = default;

// Routines still waiting find the life token gone and end without touching the character.
ControllableCharacter::~ControllableCharacter() = default;

// --- authority and routine handles ---

bool ControllableCharacter::Authoritative() const {
    // A character that is not synchronised has no other owner, so it is authoritative even without
    // a stream. A synchronised one whose stream is missing counts as a replica.
    if (!InfoComponent.Sync) return true;
    const tharnvale::StreamComponent* stream = StreamComponent.get();
    return stream && stream->IsMine();
}

// Unlike Authoritative, this is false for a character that is not synchronised. True implies that
// StreamComponent is not null, which is why callers use the stream without testing it again.
bool ControllableCharacter::SendsWhenOwned() const {
    const tharnvale::StreamComponent* stream = StreamComponent.get();
    return InfoComponent.Sync && stream && stream->IsMine();
}

void ControllableCharacter::ResetCombo(double sentinel) {
    CurrentComboAttack = 0;
    lastAttackTime = sentinel;
}

CotrollableMovementComponent* ControllableCharacter::ControllableMovement() const {
    // Null both when there is no movement component and when it is of another type, so callers
    // test the result.
    return dynamic_cast<CotrollableMovementComponent*>(MovementComponent.get());
}

void ControllableCharacter::StopRoutineHandle(engine::RoutineHandle& handle) {
    if (handle.IsRunning()) Manager().StopRoutine(handle);
    // Cleared also when the routine had already ended by itself, so no stale handle stays behind.
    handle = {};
}

void ControllableCharacter::StopCurrentRoutine() {
    StopRoutineHandle(InfoComponent.RoutineCurrentEvent);
}

void ControllableCharacter::StartCurrentRoutine(engine::Routine routine) {
    // Has to come before the assignment below: once the field holds the new handle, stopping would
    // hit the new routine and the old one could no longer be reached through it.
    StopCurrentRoutine();
    InfoComponent.RoutineCurrentEvent = Manager().StartRoutine(std::move(routine));
}

// The earlier routine keeps running, but its handle is overwritten here. From then on
// StopCurrentRoutine reaches only the new one.
void ControllableCharacter::StartCurrentRoutineBeside(engine::Routine routine) {
    InfoComponent.RoutineCurrentEvent = Manager().StartRoutine(std::move(routine));
}

// --- components ---

void ControllableCharacter::SetUniqueComponents() {
    engine::CharacterController* controller =
        SkinComponent ? SkinComponent->GetCharacterController() : nullptr;
    FootIK* footIk = SkinComponent ? SkinComponent->FootIk() : nullptr;
    // The component is built even without a skin, with a null controller and a centre of 0.
    // Replacing it discards the delegates set on the old one, so SubscribeMCFull has to run after
    // this.
    MovementComponent = std::make_unique<CotrollableMovementComponent>(
        controller, footIk ? footIk->minCentr : 0.0f);
}

void ControllableCharacter::SubscribeMCFull() {
    CotrollableMovementComponent* movement = ControllableMovement();
    if (!movement) return;
    // Held weakly, so the delegates do not themselves keep the token alive.
    const std::weak_ptr<const bool> alive = lifeToken();
    // The movement component dies with this character or its body, so the captures below
    // never outlive it; the token guards calls made while the character is being destroyed.
    movement->WantFallEvent = [this, alive] {
        if (!alive.expired()) FallingEvent();
    };
    movement->AnimatorRotRoot = [this, alive](float angle) {
        if (!alive.expired()) RotationRootByRM(angle);
    };
    // The turn goes through RotateWhenMoving first, which also sends it when owned; the root
    // motion switch after it is local.
    movement->RotateWhenMoveDelegate = [this, alive](float angle) {
        if (alive.expired()) return;
        RotateWhenMoving(angle);
        // The movement stands still while the turn plays: only the animation turns the body.
        if (AnimatorComponent) AnimatorComponent->TurnByRootMotion();
    };
    movement->AnimatorValueChanges = [this](float vertical, float horizontal) {
        if (AnimatorComponent) AnimatorComponent->SetMoveValues(vertical, horizontal);
    };
    // The movement gets questions instead of copied values. A flag changed here, for example the
    // lock set by OpenDoor, is seen the next time it asks, with no notification needed.
    movement->ChangeAndLocked.emplace([this] { return InfoComponent.CurrentlyEventsLocked; });
    movement->CanWalkWhenLocked.emplace([this] { return InfoComponent.CurrentlyOnlywalk; });
    movement->TargetLocked.emplace([this] { return InfoComponent.TargetLocked; });
    movement->Dodge.emplace([this] { return InfoComponent.Dodge; });
    movement->BlockByRM.emplace(
        [this] { return AnimatorComponent && AnimatorComponent->BlockByRootMotion(); });
    movement->Renderable.emplace([this] { return SkinComponent && SkinComponent->Renderable; });
    // Reading and spending both go to StatComponent, so this link keeps no second stamina count
    // that could drift.
    movement->StaminaTicker =
        StaminaLink{[this] { return StatComponent.Stamina().Current(); },
                    [this](int amount) { StatComponent.Stamina().RemoveCurrent(amount); }};
}

// --- action buffer ---

void ControllableCharacter::SetNextEvent(int nE) {
    // The code indexes the four thresholds, so 0 to 3 pass. kNoEvent is refused before the cast to
    // an unsigned type, which means the buffer cannot be emptied through this method.
    if (nE < 0 || static_cast<size_t>(nE) >= writeTimerTreshold.size()) return;
    if (nextEventPQ == kNoEvent) nextEventPQ = nE;
    // With a roll buffered, nothing executing and writeTimer at 0.3, an attack replaces the roll
    // because its threshold is 0.2. The reverse fails, as a roll needs more than 0.4. Before any
    // buffered action has started, writeTimer begins at -1 and counts up only while an action
    // executes.
    if (executionEventPQ == kNoEvent && writeTimer > writeTimerTreshold[static_cast<size_t>(nE)])
        nextEventPQ = nE;
}

void ControllableCharacter::NextEvent() {
    const int code = nextEventPQ;
    // Cleared first: the action may buffer a follow-up of its own.
    nextEventPQ = kNoEvent;
    // Restarted for the new action; otherwise the previous action's time would count towards the
    // replacement thresholds.
    writeTimer = 0;
    switch (code) {
        // The spell id is read now, not when the cast was buffered, so the last id written is the
        // one cast.
        case kCastEvent:
            ExecuteCastSpell(latestMetaSpellID, nullptr);
            break;
        case kRollEvent:
            ExecuteRoll();
            break;
        case kAttackEvent:
            ExecuteAttack();
            break;
        default:
            break;
    }
}

// --- steps ---

void ControllableCharacter::ExecutePhysic() {
    const float step = engine::Time::fixedDeltaTime();
    if (!dead) StatusComponent.Execute(step);
    // Tested after the status step, so a character destroyed in the course of it goes no further.
    if (destroyed) return;
    currentFFrame = step;
    // For the buffer, an action ends when events unlock. Clearing the code before the test below
    // lets a waiting action start in this same step.
    if (!InfoComponent.CurrentlyEventsLocked) executionEventPQ = kNoEvent;
    // Starting a buffered action uses up the step: neither the movement nor the base's physics
    // step runs.
    if (nextEventPQ != kNoEvent && executionEventPQ == kNoEvent) {
        NextEvent();
        return;
    }
    if (MovementComponent) {
        MovementComponent->ExecuteA(currentFFrame);
        MovementComponent->ExecuteB();
    }
    CharacterEntity::ExecutePhysic();
}

void ControllableCharacter::ExecuteUpdate(float tickRate) {
    if (destroyed) return;
    CharacterEntity::ExecuteUpdate(tickRate);
    // Counts frame time, while the code it depends on is cleared in the physics step.
    if (executionEventPQ != kNoEvent) writeTimer += tickRate;
    // The regeneration is set only when the shield state changes: raising gives 4, lowering gives
    // 8. The remembered state starts as lowered, so nothing is set until the first raise.
    if (InfoComponent.ShieldBlock != recalcStaminaCrunch) {
        StatComponent.ChangeStaminaRegenValue(InfoComponent.ShieldBlock ? kBlockStaminaRegen
                                                                        : kFreeStaminaRegen);
        recalcStaminaCrunch = InfoComponent.ShieldBlock;
    }
    // From here on only the owner continues, publishing its state once per update; the check also
    // guarantees the stream used below.
    if (!SendsWhenOwned()) return;
    tharnvale::StreamComponent& stream = *StreamComponent;
    if (MovementComponent)
        stream.SetTransformValues(MovementComponent->CurrentPosition(),
                                  MovementComponent->CurrentRotation());
    if (AnimatorComponent)
        stream.SetAnimatorAxis(AnimatorComponent->getVerticalTilt(),
                               AnimatorComponent->getHorizontalTilt());
    if (SkinComponent && SkinComponent->Renderable && MovementComponent)
        stream.SetColliderHeight(MovementComponent->ColliderHeight());
}

void ControllableCharacter::SetMovementDeltas(float vert, float hor) {
    // Any call resets the combo, even one with zero deltas, unless events are locked or an action
    // is buffered. The buffer test keeps the combo step alive between the unlock and the physics
    // step that starts a waiting attack.
    if (nextEventPQ == kNoEvent && !InfoComponent.CurrentlyEventsLocked)
        ResetCombo(kComboResetIdle);
    if (MovementComponent) MovementComponent->SetMovementDeltas(vert, hor);
}

// --- turning ---

void ControllableCharacter::RotationRootByRM(float angleComparison) {
    if (AnimatorComponent)
        AnimatorComponent->RotateRoot(angleComparison,
                                      std::abs(angleComparison) * kRootTurnSecondsPerDegree,
                                      InfoComponent.Local);
}

void ControllableCharacter::RotateWhenMoving(float angleComparison) {
    CharacterEntity::RotateWhenMoving(angleComparison);
    if (SendsWhenOwned()) StreamComponent->RotateWhenMoving(angleComparison);
}

// --- lock-on ---

void ControllableCharacter::LockTarget(engine::Transform* target) {
    // A dead character ignores releases as well, since DropLockTarget comes through here.
    if (dead) return;
    if (SendsWhenOwned()) {
        // What is sent is the owner's id, found by searching up from the target. A null or
        // inactive target, or one without a wrapper, is sent as kNoLockTarget, though the base
        // below still receives the transform as given. Here the sending precedes the local effect.
        const EntityWrapper* wrapper =
            target && target->gameObject().activeInHierarchy()
                ? target->gameObject().GetComponentInParent<EntityWrapper>()
                : nullptr;
        StreamComponent->SendLockTarget(wrapper ? wrapper->OwnerGUID : std::string(kNoLockTarget));
    }
    CharacterEntity::LockTarget(target);
}

void ControllableCharacter::DropLockTarget() {
    LockTarget(nullptr);
}

// --- equipment ---

SkinWearObject* ControllableCharacter::EquipWear(std::uint32_t id, int state) {
    SkinWearObject* wear = CharacterEntity::EquipWear(id, state);
    if (SendsWhenOwned()) StreamComponent->SetWear(static_cast<int>(id), state);
    return wear;
}

void ControllableCharacter::SetWeapon(std::uint32_t id, int state, bool ignoreAnimator) {
    // The combo index refers to the current move set, so it must not carry over to another
    // weapon's.
    ResetCombo(kComboResetEquip);
    if (InfoComponent.ShieldBlock) ExecuteBlockShield();
    CharacterEntity::SetWeapon(id, state, ignoreAnimator);
    if (AnimatorComponent) AnimatorComponent->EquipWeapon();
    // Follows the base's change because it reads the cached weapon object; run earlier, it would
    // wire the weapon being replaced.
    SubscribeWeapon();
    MakeStepRoom();
    if (SendsWhenOwned()) StreamComponent->SetWeapon(static_cast<int>(id), state);
}

void ControllableCharacter::SubscribeWeapon() {
    WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    if (!weapon) return;
    const std::weak_ptr<const bool> alive = lifeToken();
    auto wire = [this, alive](WeaponObject& w) {
        // The skin's own hit colliders are handed over to be ignored, so the weapon does not
        // strike its holder. Without a skin the list is empty.
        w.SetIgnore(SkinComponent ? SkinComponent->GetWrapperHitCollisions()
                                  : std::vector<engine::Ref<engine::Collider>>{});
        // Assigned rather than added, so subscribing the same weapon again still leaves one
        // handler and a hit is dealt once.
        w.CollisedWrapper = engine::Action<const std::string&, const engine::Vector3&, bool>(
            [this, alive](const std::string& target, const engine::Vector3& point,
                          bool ignoreShield) {
                if (!alive.expired()) ExecutePhysDamage(target, point, ignoreShield);
            });
    };
    if (weapon->useSecond)
        if (WeaponObject* second = weapon->SecondWeapon()) wire(*second);
    wire(*weapon);
}

void ControllableCharacter::UnEquip(int slotIndex) {
    ResetCombo(kComboResetEquip);
    CharacterEntity::UnEquip(slotIndex);
    if (slotIndex == kShieldSlotIndex) {
        // With the flag down, the next ExecuteUpdate notices the change and sets the stamina
        // regeneration back to 8.
        InfoComponent.ShieldBlock = false;
        if (AnimatorComponent) AnimatorComponent->ChangeLeftArmLayerValue(false);
    }
    if (SendsWhenOwned()) StreamComponent->UnEquipWear(slotIndex);
}

void ControllableCharacter::UnEquipWeapon() {
    ResetCombo(kComboResetEquip);
    CharacterEntity::UnEquipWeapon();
    if (SendsWhenOwned()) StreamComponent->UnEquipWeapon();
}

// --- doors ---

void ControllableCharacter::OpenDoor(const engine::Vector3& pos, const engine::Vector3& look,
                                     engine::Action<bool> Opened) {
    // While another action holds the lock, a door request is dropped, not buffered.
    if (!InfoComponent.CurrentlyEventsLocked) {
        if (MovementComponent) MovementComponent->Sprint(false);
        // This flag and the lock below stay set until OpenDoorRoutine clears them, so the routine
        // has to be started whenever they are set.
        InfoComponent.Dodge = true;
        InfoComponent.CurrentlyEventsLocked = true;
        CharacterEntity::OpenDoor(pos, look, Opened);
        // Beside the current routine: the door does not cut off what was running.
        StartCurrentRoutineBeside(OpenDoorRoutine());
    }
    Opened(false);
}

engine::Routine ControllableCharacter::OpenDoorRoutine() {
    // Taken before the wait, because the character may be gone when the routine resumes.
    const std::weak_ptr<const bool> alive = lifeToken();
    co_await engine::Seconds(CharacterStaticInfo::Open_Door_Time);
    // No member may be touched after the wait until this test has passed.
    if (alive.expired()) co_return;
    // The wait would otherwise leave the character locked and evading for good.
    InfoComponent.Dodge = false;
    InfoComponent.CurrentlyEventsLocked = false;
}

}  // namespace tharnvale
