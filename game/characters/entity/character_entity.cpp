/*
 * Assembles a character around its pooled body, equips it and takes it apart again. The body in
 * SkinComponent comes first: InitComponents reads the animator, controller and foot IK from it and
 * builds the animation driver and movement anew. Equipping goes through the body as well, then
 * records the result in InfoComponent, where later calls look for the weapon in hand, its move set
 * and the shield. SetWeapon and UnEquipWeapon also rewrite currentWeaponUpdate, the list that
 * ExecutePhysic steps. Destroy stops the routines while their hosts are at hand, then releases the
 * body.
 */
#include "game/characters/entity/character_entity.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/animation/animator_vocabulary.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/movement_component.h"
#include "game/characters/weapons/attack_data_check.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/stream_component.h"

namespace tharnvale {

using engine::Log;

namespace {

// Wear in this slot decides InfoComponent.IndexBloodDamage; emptying the slot puts that index back
// to 0.
constexpr int kArmourSlot = 0;

// An index past the table yields one shared default AttackInfo, so the reference is valid for any
// input. A negative move set cast to size_t becomes a huge number and ends up there too.
const AttackInfo& MoveSetInfo(size_t index) {
    static const AttackInfo none;
    const auto& sets = CharacterStaticInfo::AttacksInfo;
    return index < sets.size() ? sets[index] : none;
}

}  // namespace

// --- construction and rebuilding ---

CharacterEntity::CharacterEntity()
    : StatusComponent(this), SkinComponent(std::make_unique<tharnvale::SkinComponent>()) {
    // Set 0 is the unarmed one: UnEquipWeapon returns to the same entry.
    InfoComponent.AttackInfo = MoveSetInfo(0);
    StatComponent.ApplyCharacterDefaults();
    // The callback holds a bare this, so both Destroy and the destructor clear it before the
    // character goes. ForceDead is virtual and is resolved when the trigger fires, so a subclass's
    // version runs.
    SkinComponent->DeadTrigger = [this] { ForceDead(); };
}

// After Destroy there is no body and no navigator left, and both steps below do nothing.
CharacterEntity::~CharacterEntity() {
    // The registry destroys before it deletes; this covers characters made outside it.
    if (SkinComponent) SkinComponent->DeadTrigger = nullptr;
    if (engine::SceneObject* navigator = ownedNavigator_.get()) engine::Destroy(navigator);
}

// Run this after every change of body. The order matters: the old movement lets go of its
// subscriptions, the new one is made, and only then can it be subscribed to and given the foot IK.
void CharacterEntity::InitComponents() {
    if (MovementComponent) MovementComponent->UnsubFull();
    engine::Animator* animator = SkinComponent ? SkinComponent->GetAnimator() : nullptr;
    AnimatorComponent =
        std::make_unique<tharnvale::AnimatorComponent>(animator, kRotateTimeWhenRun, kDampTime);
    // Virtual, so a subclass may install another kind of movement; SubscribeMCFull follows because
    // it needs the new object.
    SetUniqueComponents();
    SubscribeMCFull();
    FootIK* footIk = SkinComponent ? SkinComponent->FootIk() : nullptr;
    if (footIk && footIk->Using && MovementComponent) {
        FootIK* ik = footIk;
        // The callback keeps a bare pointer to this body's FootIK. It lives in the movement
        // component, which is replaced whenever InitComponents runs for another body.
        MovementComponent->SetFootIk(
            {ik->minCentr, ik->maxCentr,
             [ik](const engine::Vector3& probe, float& height, float& center) {
                 return ik->FixedColliderCorrection(probe, height, center);
             }});
    }
    InfoComponent.HandAudioSource = SkinComponent ? SkinComponent->GetHandSource() : nullptr;
    // The body may be new: its death-zone contact reaches this character again.
    if (SkinComponent) SkinComponent->SetDeathCollision();
    CheckAnimatorController();
}

// Without a body the movement is still created, with a null controller and a centre minimum of 0.
void CharacterEntity::SetUniqueComponents() {
    engine::CharacterController* controller =
        SkinComponent ? SkinComponent->GetCharacterController() : nullptr;
    FootIK* footIk = SkinComponent ? SkinComponent->FootIk() : nullptr;
    MovementComponent = std::make_unique<tharnvale::MovementComponent>(
        controller, footIk ? footIk->minCentr : 0.0f);
}

// Only logs, and never stops the caller. No animator is passed over in silence, since a character
// may not have a body yet; an animator without a controller gives one line, otherwise each missing
// name gets its own.
void CharacterEntity::CheckAnimatorController() const {
    engine::Animator* animator = AnimatorComponent ? AnimatorComponent->animator() : nullptr;
    if (!animator) return;
    const engine::AnimatorController* controller = animator->runtimeAnimatorController().get();
    if (!controller) {
        Log::Error("character " + InfoComponent.GUID + ": its animator has no controller");
        return;
    }
    for (const std::string& missing : CheckCharacterController(*controller))
        Log::Error("character " + InfoComponent.GUID + ": animator controller " +
                   controller->name() + " lacks " + missing);
}

void CharacterEntity::ReSetWrapperData(std::shared_ptr<CharacterWrapperData> record) {
    // The running action belongs to the old body: stop it, or it would act on the new one
    // beside the next action.
    StopRoutine(InfoComponent.RoutineCurrentEvent, Singleton<EntityManager>::Current());
    if (!SkinComponent) return;
    SkinComponent->ReSetWrapperData(std::move(record));
    SkinComponent->ActiveIK(true);
    // Last, because everything it builds is read from the body that the record has just set up.
    InitComponents();
}

// Subclasses may override this, and the registry calls it before deleting the character. The body
// must outlast the lock-on removal and the return of its pooled parts, so it is reset after them.
void CharacterEntity::Destroy() {
    StopRoutine(InfoComponent.AdditiveRoutineRollCollision, Singleton<EntityManager>::Current());
    StopRoutine(InfoComponent.RoutineCurrentEvent, Singleton<EntityManager>::Current());
    StopRoutine(InfoComponent.RoutineAdditiveAnimatorLayer,
                Singleton<EntityObjectsSystem>::Current());
    if (SkinComponent) {
        RemoveFromLockCandidates();
        SkinComponent->ReturnUnusedPool();
        SkinComponent->DeadTrigger = nullptr;
    }
    SkinComponent.reset();
    if (engine::SceneObject* navigator = ownedNavigator_.get()) engine::Destroy(navigator);
    ownedNavigator_ = nullptr;
    // Routines still waiting (an earlier roll's) find the token gone and leave it be.
    life_ = std::make_shared<const bool>(true);
}

// The camera lists candidates by the object that carries the lock collider, so this needs the body
// and must precede its release.
void CharacterEntity::RemoveFromLockCandidates() {
    engine::Collider* lock = SkinComponent ? SkinComponent->LockCollider() : nullptr;
    if (lock) Singleton<CameraProccesor>::Current().RemovePotetialTarget(&lock->attachedObject());
}

// The host must be the object the routine was started on. The handle is emptied even if the
// routine had already ended, so it never names a finished one.
void CharacterEntity::StopRoutine(engine::RoutineHandle& handle, engine::Component& host) {
    if (handle.IsRunning()) host.StopRoutine(handle);
    handle = {};
}

// Adopting the navigator already owned keeps it; a different one destroys the old object first.
void CharacterEntity::AdoptNavigator(engine::SceneObject& navigator) {
    if (engine::SceneObject* old = ownedNavigator_.get(); old && old != &navigator)
        engine::Destroy(old);
    ownedNavigator_ = &navigator;
}

engine::Transform* CharacterEntity::BodyRoot() const {
    return SkinComponent ? SkinComponent->GetTransformWrapper() : nullptr;
}

// --- replication link, statuses, health ---

void CharacterEntity::Net_SetStreamComponent(tharnvale::StreamComponent* stream) {
    Log::Info("bil vistavlen kem-to dlya " + InfoComponent.GUID);
    StreamComponent = stream;
    // Sync follows the link: a null stream makes the character unsynchronised.
    InfoComponent.Sync = stream != nullptr;
}

void CharacterEntity::AddStackStatus(const std::shared_ptr<const MetaSpell>& metaSpell,
                                     int indexDefine) {
    StatusComponent.AddStackStatus(metaSpell, indexDefine);
}

// Not virtual itself: it looks the spell up and passes it to the virtual overload, so a subclass's
// override sees statuses added either way.
void CharacterEntity::AddStackStatus(int metaId, int indexDefine) {
    AddStackStatus(FetchSpell(metaId), indexDefine);
}

std::shared_ptr<const MetaSpell> CharacterEntity::FetchSpell(int metaSpellID) {
    return Singleton<EntityObjectsSystem>::Current().GetMetaSpell(metaSpellID);
}

void CharacterEntity::CurrentHpChange(float percent) {
    StatComponent.Hp().SetPercentValue(percent);
}

// --- lock-on and side ---

void CharacterEntity::LockTarget(engine::Transform* target) {
    // A null target releases the lock in every place that keeps it: the flag, the gaze, the
    // animator and the movement.
    lastTarget = target ? &target->gameObject() : nullptr;
    InfoComponent.TargetLocked = target != nullptr;
    LookTarget(target);
    if (AnimatorComponent) AnimatorComponent->SetLockTarget(InfoComponent.TargetLocked);
    if (!MovementComponent) return;
    // The target may be a node deep inside a body, while movement wants the root of the wrapper
    // owning it. A target outside any wrapper leaves movement without a lock although the animator
    // is still told of one.
    EntityWrapper* owner =
        target ? target->gameObject().GetComponentInParent<EntityWrapper>() : nullptr;
    MovementComponent->SetLockTarget(owner ? &owner->transform() : nullptr);
}

void CharacterEntity::LookTarget(engine::Transform* target) {
    if (SkinComponent) SkinComponent->LookTarget(target);
}

void CharacterEntity::SetSide(bool ally) {
    // The side is not remembered here: without a body the call is lost, so the creator sets it
    // once the body exists.
    if (!SkinComponent) return;
    SkinComponent->DisableLockCollider(ally);
    SkinComponent->SetSide(ally);
}

// --- equipment ---

SkinWearObject* CharacterEntity::EquipWear(std::uint32_t id, int state) {
    if (!SkinComponent) return nullptr;
    SkinWearObject* wear = SkinComponent->EquipWear(id);
    // A failed equip leaves the recorded shield and blood index as they were.
    if (!wear) return nullptr;
    if (wear->slotIndex == kArmourSlot) InfoComponent.IndexBloodDamage = wear->SoundKeyIndex;
    if (wear->slotIndex == kShieldSlot) {
        MountShield();
        // SetShieldInfo fills the optional first; the state written on the next line needs a value
        // to be there.
        SetShieldInfo(ItemContainer(id, Singleton<EntityObjectsSystem>::Current().Items()));
        InfoComponent.ShieldInfo->State = state;
    }
    SkinComponent->SetWearState(wear->slotIndex, state);
    return wear;
}

void CharacterEntity::UnEquip(int slotIndex) {
    if (slotIndex == kArmourSlot) InfoComponent.IndexBloodDamage = 0;
    if (SkinComponent) SkinComponent->UnEquipWear(slotIndex);
}

void CharacterEntity::SetShieldInfo(std::optional<ItemContainer> shield) {
    InfoComponent.ShieldInfo = std::move(shield);
}

void CharacterEntity::SetWearState(int i, int state) {
    if (SkinComponent) SkinComponent->SetWearState(i, state);
}

// Works on the weapon recorded in InfoComponent, which is why SetWeapon stores the new one before
// calling this.
void CharacterEntity::SetWeaponState(int state) {
    if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get())
        weapon->SetEnchantValue(state, CharacterStaticInfo::GetEnchantColorW(state));
}

// Expects a body: EquipWear and SetWeapon check for one before they call. Both call it, so the
// shield ends up in the right place whichever of the two is equipped first.
void CharacterEntity::MountShield() {
    // No weapon in hand: the shield rides on the back.
    const WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    SkinComponent->ArmShield(weapon && weapon->GetCustomMark());
}

void CharacterEntity::SetWeapon(std::uint32_t id, int state, bool ignoreAnimator) {
    if (!SkinComponent) return;
    WeaponObject* weapon = SkinComponent->SetWeapon(id);
    // On failure the records still describe the previous weapon.
    if (!weapon) return;
    InfoComponent.CashedWeaponObject = weapon;
    // Assigning drops the former entries, so an earlier second weapon or the fist is no longer
    // stepped.
    currentWeaponUpdate.assign(1, weapon);
    if (WeaponObject* second = weapon->SecondWeapon()) currentWeaponUpdate.emplace_back(second);
    // The fist weapon is hidden while another is held; UnEquipWeapon shows it again.
    if (WeaponObject* fist = SkinComponent->GetCashedWeaponFromWrapper())
        fist->gameObject().SetActive(false);
    // The tens of the type select the move set: the bow's 81 gives 81 / 10 = 8.
    const int moveSet = weapon->WeaponType / 10;
    InfoComponent.AttackInfo = MoveSetInfo(static_cast<size_t>(moveSet));
    ReportAttackData(*weapon, id);
    // With ignoreAnimator the attack data changes but the controller stays, leaving the animator
    // to the caller.
    if (!ignoreAnimator) {
        SkinComponent->ChangeAnimationRuntimeController(moveSet);
        CheckAnimatorController();
    }
    MountShield();
    SubscribeWeapon();
    SetWeaponState(state);
    // Last, when the weapon list and the controller are final.
    PrepareFirstSwing();
}

void CharacterEntity::PrepareFirstSwing() {
    auto prepare = [](const WeaponObject* weapon) {
        if (!weapon) return;
        if (engine::BoxCollider* box = weapon->hitCollision.get()) box->Prepare();
    };
    const WeaponObject* held = InfoComponent.CashedWeaponObject.get();
    prepare(held);
    // The update list of an unarmed character holds just the fist, so its second weapon, if it has
    // one, is reached only here.
    if (held) prepare(held->SecondWeapon());
    for (const engine::Ref<WeaponObject>& stepped : currentWeaponUpdate) prepare(stepped.get());
    if (AnimatorComponent)
        if (const engine::Animator* animator = AnimatorComponent->animator()) animator->Prepare();
}

// Passes null for a move set outside the table, where MoveSetInfo would give an empty one, so the
// check can tell the two apart. Problems are logged and the weapon is equipped all the same.
void CharacterEntity::ReportAttackData(const WeaponObject& weapon, std::uint32_t id) const {
    const auto& sets = CharacterStaticInfo::AttacksInfo;
    const auto index = static_cast<size_t>(weapon.WeaponType / 10);
    const AttackInfo* moveSet = index < sets.size() ? &sets[index] : nullptr;
    for (const std::string& problem : CheckAttackData(weapon, id, moveSet)) Log::Error(problem);
}

void CharacterEntity::UnEquipWeapon() {
    if (!SkinComponent) return;
    SkinComponent->UnEquipWeapon();
    WeaponObject* fist = SkinComponent->GetCashedWeaponFromWrapper();
    if (fist) fist->gameObject().SetActive(true);
    // May be null if the body has no fist weapon; the character then holds nothing and steps
    // nothing.
    InfoComponent.CashedWeaponObject = fist;
    // The weapons that went back to the pool are not stepped any more (another body may
    // hold them now); the fist weapon is stepped in their place.
    currentWeaponUpdate.clear();
    if (fist) currentWeaponUpdate.emplace_back(fist);
    InfoComponent.AttackInfo = MoveSetInfo(0);
    SkinComponent->ChangeAnimationRuntimeController(0);
    CheckAnimatorController();
    SkinComponent->ArmShield(false);
    SubscribeWeapon();
    PrepareFirstSwing();
}

// --- steps ---

void CharacterEntity::ExecutePhysic() {
    const float step = engine::Time::fixedDeltaTime();
    // The size is read again on each pass because a weapon's step may change the list. A weapon
    // destroyed meanwhile reads as null and is skipped.
    for (size_t i = 0; i < currentWeaponUpdate.size(); ++i)
        if (WeaponObject* weapon = currentWeaponUpdate[i].get()) weapon->IUpdate(step);
}

}  // namespace tharnvale
