// The local, visible part of every character action: animation, sounds, pooled effects, the
// body's colliders and the flags the action owns. Overrides wrap these with costs, authority
// and replication.

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "game/app/sound/audio_manager.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/effects/arm_box_behaviour.h"
#include "game/characters/effects/effect_object.h"
#include "game/characters/effects/nuke_behaviour.h"
#include "game/characters/entity/character_entity.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/entity_manager_hooks.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {

namespace {

// Stagger sizes that select the four stagger lengths.
constexpr float kNoStaggerAtMost = 1;
// Upper bounds are inclusive: a stagger of 15 still takes the first length, 15.5 takes the second.
constexpr float kFirstStaggerAtMost = 15;
constexpr float kSecondStaggerAtMost = 30;
constexpr float kThirdStaggerAtMost = 45;

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

EntityObjectsSystem& Pool() {
    return Singleton<EntityObjectsSystem>::Current();
}

// Pops a pooled object and hands it over not yet enabled, so the caller can place it first. A
// template of the wrong type goes back to the pool instead of being lost. Null means either that
// or that nothing was popped, and the second case is not logged here.
EffectObject* PopEffect(int poolId) {
    SubjectEntity* popped = Pool().Pop(poolId);
    auto* effect = dynamic_cast<EffectObject*>(popped);
    if (!effect && popped) {
        engine::Log::Error("character: template " + std::to_string(poolId) + " is not an effect");
        Pool().ReturnToPool(popped);
    }
    return effect;
}

// Bounds-checked lookup, null when the move set has no such step. The pointer leads into
// `info.ComboHits`, so it must not be kept past a change of that list.
const HitInfo* ComboHit(const AttackInfo& info, int attackNum) {
    if (attackNum < 0 || static_cast<size_t>(attackNum) >= info.ComboHits.size()) return nullptr;
    return &info.ComboHits[static_cast<size_t>(attackNum)];
}

}  // namespace

// --- helpers ---

void CharacterEntity::FadeHandAudio() {
    engine::AudioSource* source = InfoComponent.HandAudioSource.get();
    if (!source) return;
    // The tween callbacks run on later frames, when the source may be gone, so they hold this
    // handle and test it before each use.
    engine::Ref<engine::AudioSource> ref = source;
    auto& tweens = engine::Engine::Current().System<engine::Tweens>();
    // The source's instance id also tags the new tween below, so a repeated fade replaces the
    // running one and two tweens never pull at the same volume.
    tweens.Kill(source->GetInstanceID());
    tweens
        .To([ref] { return ref ? ref->volume() : 0.0f; },
            [ref](float v) {
                if (ref) ref->SetVolume(v);
            },
            0.0f, kHandFadeSeconds)
        .SetId(source->GetInstanceID())
        .SetTarget(*source);
}

void CharacterEntity::DisableCastEffect() {
    // Back to the pool rather than only switched off: its life-time wait ends with it.
    if (EffectObject* cast = InfoComponent.TemPeffectObject.get();
        cast && cast->gameObject().activeSelf())
        cast->ReturnToPool();
    InfoComponent.TemPeffectObject = nullptr;
}

void CharacterEntity::PlayHandSound(const HitInfo& hit) {
    engine::AudioSource* source = InfoComponent.HandAudioSource.get();
    if (source && !hit.SoundKey.empty())
        Singleton<AudioManager>::Current().PlaySoundDelayed(*source, hit.SoundKey, hit.SoundDelay);
}

// Switches the body's hit volumes as one group: off in ExecuteDeath, on again in
// ExecuteRessurection. Entries whose collider is gone are skipped.
void CharacterEntity::EnableHitColliders(bool enabled) {
    if (!SkinComponent) return;
    for (const engine::Ref<engine::Collider>& collider : SkinComponent->GetWrapperHitCollisions())
        if (collider) collider->SetEnabled(enabled);
}

// --- parry and block ---

void CharacterEntity::Parry() {
    if (AnimatorComponent) AnimatorComponent->ExecuteParry();
    InfoComponent.ShieldBlock = false;
    // The previous event routine is stopped before the new one takes its slot, so a second parry
    // does not leave two windows writing CanParry. Event and roll routines run on Manager() and
    // must be stopped there.
    StopRoutine(InfoComponent.RoutineCurrentEvent, Manager());
    InfoComponent.RoutineCurrentEvent = Manager().StartRoutine(ParryWindow());
}

// Runs in three stages: movement is zeroed and physics animation switched on, then it waits for
// the attack state, then it counts the window in physics steps. After each wait the life token is
// tested before any member is touched, because the character may have been destroyed meanwhile.
engine::Routine CharacterEntity::ParryWindow() {
    // Taken in the body, before the first wait (routines run at once up to it).
    const std::weak_ptr<const bool> alive = life_;
    float time = 0;
    if (AnimatorComponent) {
        AnimatorComponent->SetMoveValues(0, 0);
        AnimatorComponent->SetAnimationPhysic(true);
    }
    // Frame by frame until the parry's attack state runs (no capturing wait: a temporary
    // that owns the token must not sit in the suspended frame).
    do {
        // The wait comes before the test, so at least one frame passes even if AttackReady is
        // already true. Without an animator the window starts after that single frame.
        co_await engine::NextFrame();
        if (alive.expired()) co_return;
    } while (AnimatorComponent && !AnimatorComponent->AttackReady());
    while (time <= kParryWindowSeconds) {
        // Both bounds are exclusive and the clock starts at 0, so CanParry is recomputed on each
        // step and changes on the first step past a bound.
        InfoComponent.CanParry =
            CharacterStaticInfo::ParryStartTime < time && time < CharacterStaticInfo::ParryEndTime;
        // The window's clock is the physics step's, so a replica's window is as long as its
        // owner's whatever the frame rate.
        time += engine::Time::fixedDeltaTime();
        co_await engine::FixedStep();
        if (alive.expired()) co_return;
    }
    // Reached when the window has run its full length; a routine stopped by another parry skips
    // this clean-up and leaves it to the one that replaced it.
    if (MovementComponent) MovementComponent->RecalcAngeComparison();
    InfoComponent.CurrentlyOnlywalk = false;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
}

void CharacterEntity::ExecuteBlock(bool enabled) {
    if (InfoComponent.ShieldBlock == enabled) return;
    // Without a shield a request to block is stored as false. That call still passes the test
    // above, since false differs from the requested true, and the arm layer is told false.
    InfoComponent.ShieldBlock = InfoComponent.ShieldInfo ? enabled : false;
    if (AnimatorComponent) AnimatorComponent->ChangeLeftArmLayerValue(InfoComponent.ShieldBlock);
}

// --- roll ---

void CharacterEntity::ExecuteRoll(float forward, float side) {
    if (AnimatorComponent) {
        // Both upper-body layers are dropped first so that a bow or cast pose does not cover the
        // roll.
        AnimatorComponent->SetBowLayer(false);
        AnimatorComponent->CastForwardLayer(false);
    }
    // With no input on either axis this is a roll on the spot: both directions stay 0 and
    // Rolling_Time applies. Any input makes it a dodge with Dodge_Time.
    float length = CharacterStaticInfo::Rolling_Time;
    int forwardDirection = 0;
    int sideDirection = 0;
    if (forward != 0 || side != 0) {
        length = CharacterStaticInfo::Dodge_Time;
        // The larger axis wins and the other stays 0, so forward -0.8 with side 0.3 is a
        // forward-axis dodge. Equal sizes go to the side axis. A winning value at or below the
        // threshold counts as -1.
        if (std::abs(forward) > std::abs(side))
            forwardDirection = forward > kDodgeAxisThreshold ? 1 : -1;
        else
            sideDirection = side > kDodgeAxisThreshold ? 1 : -1;
    }
    // An earlier invulnerability still running is left to end (and clear Dodge) by itself.
    InfoComponent.AdditiveRoutineRollCollision =
        Manager().StartRoutine(RollInvulnerability(length));
    if (AnimatorComponent) AnimatorComponent->ExecuteRoll(forwardDirection, sideDirection);
}

// Holds Dodge for the given seconds. If the routine is stopped during the wait the last line never
// runs and Dodge stays set, so whoever stops it relies on a later reset such as the one in
// ExecuteRessurection.
engine::Routine CharacterEntity::RollInvulnerability(float seconds) {
    const std::weak_ptr<const bool> alive = life_;
    InfoComponent.Dodge = true;
    co_await engine::Seconds(seconds);
    if (alive.expired()) co_return;
    InfoComponent.Dodge = false;
}

// --- attacks ---

engine::Routine CharacterEntity::LayerFor(bool bow, float seconds) {
    // One routine serves both layers, `bow` choosing which. The animator is tested again after the
    // wait because it can go while the character remains.
    const std::weak_ptr<const bool> alive = life_;
    if (AnimatorComponent)
        bow ? AnimatorComponent->SetBowLayer(true) : AnimatorComponent->CastForwardLayer(true);
    co_await engine::Seconds(seconds);
    if (alive.expired() || !AnimatorComponent) co_return;
    bow ? AnimatorComponent->SetBowLayer(false) : AnimatorComponent->CastForwardLayer(false);
}

// A bow plays its own attack with index -1 whatever the step is, and raises the bow layer for a
// while. Any other weapon, or none, plays the numbered step. The sound follows `attackNum` in both
// cases.
void CharacterEntity::ExecuteAttack(int attackNum) {
    const AttackInfo& info = InfoComponent.AttackInfo;
    const WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    if (weapon && weapon->WeaponType == kBowWeaponType) {
        if (AnimatorComponent) AnimatorComponent->ExecuteAttack(-1);
        // The layer routine is started on Pool(), unlike the parry and roll routines, so it has to
        // be stopped there as well.
        StopRoutine(InfoComponent.RoutineAdditiveAnimatorLayer, Pool());
        const HitInfo* first = ComboHit(info, 0);
        // The bow layer lasts as long as the first segment of the first combo hit. A move set
        // without one gives 0, so the layer is dropped after a zero-length wait.
        const float hold =
            first && !first->HSegments.empty() ? first->HSegments.front().Duration : 0.0f;
        InfoComponent.RoutineAdditiveAnimatorLayer = Pool().StartRoutine(LayerFor(true, hold));
    } else if (AnimatorComponent) {
        AnimatorComponent->ExecuteAttack(attackNum);
    }
    // A step the move set does not have (a peer's bad number) plays no sound.
    if (const HitInfo* hit = ComboHit(info, attackNum)) PlayHandSound(*hit);
}

void CharacterEntity::ExecuteSprintAttack() {
    if (AnimatorComponent) AnimatorComponent->ForceDeacreaseMoveValues();
    PlayHandSound(InfoComponent.AttackInfo.SprintAttack);
    if (AnimatorComponent) AnimatorComponent->ExecuteSprintAttack();
}

void CharacterEntity::ExecuteDodgeAttack() {
    if (AnimatorComponent) AnimatorComponent->ForceDeacreaseMoveValues();
    PlayHandSound(InfoComponent.AttackInfo.DodgeAttack);
    if (AnimatorComponent) AnimatorComponent->ExecuteDodgeAttack();
}

void CharacterEntity::ExecuteHealing() {
    if (AnimatorComponent) AnimatorComponent->ExecuteHealing();
}

// --- interruptions, turning, doors ---

void CharacterEntity::WallBreak() {
    FadeHandAudio();
    if (AnimatorComponent) AnimatorComponent->ExecuteWallBreak();
}

// Clears what an interrupted action leaves behind, namely the cast effect, the hand sound and both
// layers, before the stagger plays. The stagger's size and the last flag play no part here;
// `forward` alone picks the animation.
void CharacterEntity::ExecuteDisbalanced(float, bool forward, bool) {
    DisableCastEffect();
    FadeHandAudio();
    if (AnimatorComponent) {
        AnimatorComponent->CastForwardLayer(false);
        AnimatorComponent->SetBowLayer(false);
        AnimatorComponent->ExecuteDisbalanced(forward);
    }
}

// Maps a stagger size to its length, with -1 for no stagger. A size of 1 gives -1, 20 gives
// times[1], 45 gives times[2] and 46 gives times[3].
float CharacterEntity::GetTimeDisbalance(float p) {
    const auto& times = CharacterStaticInfo::DisbalanceTime;
    if (p <= kNoStaggerAtMost) return -1;
    if (p <= kFirstStaggerAtMost) return times[0];
    if (p <= kSecondStaggerAtMost) return times[1];
    if (p <= kThirdStaggerAtMost) return times[2];
    return times[3];
}

void CharacterEntity::RotateWhenMoving(float angleComparison) {
    if (!AnimatorComponent) return;
    AnimatorComponent->SetBreakableRM(false);
    AnimatorComponent->RotationRoot(angleComparison, AnimatorComponent->rotateTimeWhenRun(),
                                    InfoComponent.Local);
}

// Releases the animator from its angle reaction and root-motion block; the two vectors and the
// callback are not used at this level.
void CharacterEntity::OpenDoor(const engine::Vector3&, const engine::Vector3&,
                               engine::Action<bool>) {
    if (!AnimatorComponent) return;
    AnimatorComponent->KillAngleReaction();
    AnimatorComponent->SetBlockByRootMotion(false);
}

void CharacterEntity::Falling() {
    if (AnimatorComponent) AnimatorComponent->Falling();
}

void CharacterEntity::HardLanding() {
    if (AnimatorComponent) AnimatorComponent->HardLanding();
}

void CharacterEntity::Landing() {
    if (AnimatorComponent) AnimatorComponent->Landing();
}

// --- death and life ---

void CharacterEntity::ExecuteDeath() {
    DisableCastEffect();
    FadeHandAudio();
    if (AnimatorComponent) AnimatorComponent->CastForwardLayer(false);
    // Stopping the roll routine also stops it from clearing Dodge, so a character killed during a
    // roll keeps the flag until ExecuteRessurection or Resed resets it.
    StopRoutine(InfoComponent.AdditiveRoutineRollCollision, Manager());
    EnableHitColliders(false);
    if (SkinComponent) {
        engine::AudioSource* body = SkinComponent->GetWrapperSource();
        const std::string clip = SkinComponent->GetDeathAudioKey();
        if (body && !clip.empty()) Singleton<AudioManager>::Current().PlaySound(*body, clip);
        // A dead body must not be picked as a lock target: its lock collider goes off and it
        // leaves the candidate list.
        SkinComponent->DisableLockCollider(true);
        RemoveFromLockCandidates();
    }
    if (AnimatorComponent) AnimatorComponent->ExecuteDeath();
    StatusComponent.RemoveAll();
}

// Undoes ExecuteDeath. An immediate return takes damage at once; otherwise the character ignores
// damage while it gets up, until Resed lifts that.
void CharacterEntity::ExecuteRessurection(bool immediatly) {
    if (AnimatorComponent) AnimatorComponent->CastForwardLayer(false);
    EnableHitColliders(true);
    // Death disables the lock collider on either side, but it comes back only for bodies that are
    // not allies.
    if (SkinComponent && !SkinComponent->Ally()) SkinComponent->DisableLockCollider(false);
    InfoComponent.Dodge = false;
    if (AnimatorComponent) AnimatorComponent->ExecuteRessurection(immediatly);
    InfoComponent.IgnoreIncomeDamage = !immediatly;
    if (SkinComponent) SkinComponent->ActiveIK(true);
}

// Ends the protected phase of a resurrection: stamina runs again, events are unlocked and damage
// counts.
void CharacterEntity::Resed() {
    InfoComponent.Dodge = false;
    StatComponent.Stamina().Freeze(false);
    InfoComponent.CurrentlyEventsLocked = false;
    InfoComponent.IgnoreIncomeDamage = false;
}

// --- damage view ---

void CharacterEntity::GettedDamage(const std::string&, int damaged, int,
                                   const engine::Vector3& particlePos) {
    if (damaged <= 0) return;
    // The zero vector stands for "no hit point": 12 damage at zero shows no effect but still takes
    // 12 from health.
    if (particlePos != engine::Vector3::zero()) {
        int effectId = -1;
        const ItemContainer* shield =
            InfoComponent.ShieldInfo ? &*InfoComponent.ShieldInfo : nullptr;
        // The shield effect needs a raised shield and a hit point in front of the body. A hit from
        // behind shows the body's own effect even while blocking. This choice affects the visuals
        // alone; the health loss below is the same.
        if (InfoComponent.ShieldBlock && shield && shield->MetaItem &&
            CheckVisiblePoint(particlePos))
            effectId = EffectObject::ShieldBlockEffectId(*shield->MetaItem);
        else if (SkinComponent)
            effectId = SkinComponent->GetWrapperBloodDamage(InfoComponent.IndexBloodDamage);
        // A shield without a block effect, or a body without hit effects, shows nothing.
        if (effectId >= 0) EffectObject::Spawn(effectId, particlePos);
    }
    StatComponent.Hp().RemoveCurrent(damaged);
}

// A point exactly level with the body (z of 0) does not count as in front, and a character without
// a body root sees nothing.
bool CharacterEntity::CheckVisiblePoint(const engine::Vector3& point) const {
    const engine::Transform* root = BodyRoot();
    return root && root->InverseTransformPoint(point).z > 0;
}

// The reverse of CheckVisiblePoint: asks whether this character stands in front of the given
// transform.
bool CharacterEntity::TargetCanBlocking(const engine::Transform& transformWrapper) const {
    const engine::Transform* root = BodyRoot();
    return root && transformWrapper.InverseTransformPoint(root->position()).z > 0;
}

// --- spells ---

void CharacterEntity::ExecuteCastSpell(int id, std::shared_ptr<const MetaSpell> metaSpell) {
    // Callers may pass the spell they already hold; a null one is looked up by id.
    if (!metaSpell) metaSpell = FetchSpell(id);
    if (!metaSpell) {
        engine::Log::Warning("character " + InfoComponent.GUID + ": no spell " +
                             std::to_string(id) + " to cast");
        return;
    }
    if (metaSpell->WantCastObject) {
        if (EffectObject* cast = PopEffect(metaSpell->CastPrefabId)) {
            // Remembered so that DisableCastEffect can return it when a stagger or death cuts the
            // cast short.
            InfoComponent.TemPeffectObject = cast;
            // A hand effect without a skin to attach to falls through to the body root's pose.
            if (cast->OnHand && SkinComponent) {
                SkinComponent->SetOnRightHand(cast->transform());
            } else if (const engine::Transform* root = BodyRoot()) {
                cast->SetPosition(root->position());
                cast->SetRotation(root->rotation());
            }
            // Enabled after it is placed, so it does not start at the pose of its previous use. If
            // no effect could be popped, the cast goes on without one.
            cast->Enable();
        }
    }
    if (AnimatorComponent) {
        AnimatorComponent->ExecuteCastSpell(metaSpell->IndexAnimation);
        AnimatorComponent->ChangeLeftArmLayerValue(false);
    }
    // A standing spell stops the movement values. One cast while walking keeps them and plays on
    // the forward cast layer for CastTime seconds.
    if (!metaSpell->SpelCastWithWalk) {
        if (AnimatorComponent) AnimatorComponent->ForceDeacreaseMoveValues();
    } else {
        StopRoutine(InfoComponent.RoutineAdditiveAnimatorLayer, Pool());
        InfoComponent.RoutineAdditiveAnimatorLayer =
            Pool().StartRoutine(LayerFor(false, metaSpell->CastTime));
    }
}

// Spawns the released effect and readies it for flight. `id` is the pool template, not the spell's
// number, `gde` the position and `kyda` the rotation. The result may be null, and then no release
// animation plays.
EffectObject* CharacterEntity::RealiseSpell(int id, const engine::Vector3& gde,
                                            const engine::Quaternion& kyda) {
    // Checked before the spawn, so a bad pose takes nothing out of the pool.
    if (!engine::IsFinite(gde) || !engine::IsFinite(kyda)) {
        engine::Log::Error("character " + InfoComponent.GUID + ": spell effect " +
                           std::to_string(id) + " released at a pose that is not finite");
        return nullptr;
    }
    EffectObject* effect = EffectObject::Spawn(id, gde, kyda);
    if (!effect) return nullptr;
    if (effect->WantFmove) EntityManagerHooks::AddSubjectForFixedMove(*effect);
    if (SkinComponent) {
        // Copied into the effect's own list, which a pooled effect keeps between uses.
        const auto* own = SkinComponent->WrapperHitCollisions();
        // With no list to copy, the old one is cleared; otherwise the effect would go on passing
        // through the bodies its previous user ignored.
        if (own)
            effect->ignored = *own;
        else
            effect->ignored.clear();
    }
    if (auto* nuke = dynamic_cast<NukeBehaviour*>(effect)) {
        nuke->EnableCollider(true);
        // Homing needs a locked target; without a lock the missile keeps its heading.
        if (InfoComponent.TargetLocked) nuke->FocusTarget(lastTarget.get());
        nuke->Target(SkinComponent && SkinComponent->Ally());
    }
    if (AnimatorComponent) AnimatorComponent->ExecuteRealiseSpell();
    return effect;
}

// Attaches a pooled arm box to the hands. With `sub` off the box is shown but gets no ignore list,
// side or active collider from this call.
EffectObject* CharacterEntity::ArmRealiseSpell(int id, bool sub) {
    SubjectEntity* popped = Singleton<EntityObjectsSystem>::Current().Pop(id);
    auto* box = dynamic_cast<ArmBoxBehaviour*>(popped);
    if (!box) {
        if (popped) {
            engine::Log::Error("character " + InfoComponent.GUID + ": template " +
                               std::to_string(id) + " is not an arm box");
            // The wrong kind of object still came out of the pool and has to go back.
            Singleton<EntityObjectsSystem>::Current().ReturnToPool(popped);
        } else {
            engine::Log::Error("character " + InfoComponent.GUID + ": no arm box " +
                               std::to_string(id));
        }
        return nullptr;
    }
    std::vector<engine::Ref<engine::Collider>> own;
    if (SkinComponent) own = SkinComponent->GetWrapperHitCollisions();
    if (SkinComponent) {
        // A box for both hands takes the right-hand branch, and its second half is then attached
        // to the left.
        if (box->hand == ArmBoxBehaviour::kLeftHand)
            SkinComponent->SetOnLeftHand(box->transform());
        else
            SkinComponent->SetOnRightHand(box->transform());
        if (ArmBoxBehaviour* left = box->SecondHand()) {
            SkinComponent->SetOnLeftHand(left->transform());
            if (sub) left->SetIgnore(own);
        }
    }
    box->Enable();
    if (sub) {
        // The character's own colliders are ignored before the volume is switched on, so it does
        // not hit its own body.
        box->SetIgnore(own);
        box->EnableCollider(true);
        box->Target(SkinComponent && SkinComponent->Ally());
    }
    return box;
}

void CharacterEntity::CollisionEffect(int objId) {
    // The root is looked up before the pop, so a character without a body takes nothing from the
    // pool.
    engine::Transform* root = BodyRoot();
    if (!root) return;
    EffectObject* effect = PopEffect(objId);
    if (!effect) return;
    // Parented to the root, so the effect follows the body rather than staying where it began.
    effect->SetParent(*root);
    effect->Enable();
    if (effect->WantFmove) EntityManagerHooks::AddSubjectForFixedMove(*effect);
}

// --- bows ---

void CharacterEntity::PrepareArrow() {
    const WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    // A template id of 0 or below means the weapon shoots nothing.
    if (!weapon || weapon->SubjectNukeID <= 0) return;
    EffectObject* nuke = PopEffect(weapon->SubjectNukeID);
    if (!nuke) return;
    // The drawn arrow waits here until ShotNuke takes it.
    InfoComponent.CashedNuke = nuke;
    if (SkinComponent) {
        SkinComponent->SetOnRightHand(nuke->transform());
        nuke->SetIgnore(SkinComponent->GetWrapperHitCollisions());
    }
    if (auto* arrow = dynamic_cast<NukeBehaviour*>(nuke)) {
        arrow->Target(SkinComponent && SkinComponent->Ally());
        arrow->SetLocalFromInfo();
    }
    // The arrow is enabled in the hand but not yet put on the moving list, so it does not fly
    // before ShotNuke adds it.
    nuke->Enable();
}

bool CharacterEntity::HoldsArrow(const EffectObject& nuke) const {
    // An arrow whose life ended while drawn went back to the pool, and may since serve
    // someone else: only the one still in this character's hand can be shot.
    const HumanoidWrapper* body = SkinComponent ? SkinComponent->wrapper() : nullptr;
    const engine::SceneObject* hand = body ? body->R_Hand_Anchor.get() : nullptr;
    if (!nuke.gameObject().activeSelf()) return false;
    // Being a child of the right-hand anchor proves the arrow is still this character's. A body
    // without an anchor never attached it, so there the expected parent is none.
    return hand ? nuke.transform().parent() == &hand->transform()
                : nuke.transform().parent() == nullptr;
}

void CharacterEntity::ShotNuke(const engine::Vector3& startPos, const engine::Vector3& lookPoint) {
    EffectObject* nuke = InfoComponent.CashedNuke.get();
    // Emptied before any of the checks, so each way out leaves no arrow cached and a repeated shot
    // finds nothing.
    InfoComponent.CashedNuke = nullptr;
    // No arrow in hand (a shot heard before its preparation, or one already back in the
    // pool): nothing to shoot.
    if (!nuke || !HoldsArrow(*nuke)) return;
    if (!engine::IsFinite(startPos) || !engine::IsFinite(lookPoint)) {
        engine::Log::Error("character " + InfoComponent.GUID +
                           ": a shot from a pose that is "
                           "not finite; the arrow goes back");
        // By this point the arrow is known to be in this hand, so returning it cannot take it from
        // another user.
        nuke->ReturnToPool();
        return;
    }
    // Detached first, so the hand's movement no longer carries the arrow along.
    nuke->transform().SetParent(nullptr);
    nuke->gameObject().SetActive(true);
    nuke->SetPosition(startPos);
    // Despite its name `lookPoint` holds Euler angles, not a point in space.
    nuke->SetRotation(engine::Quaternion::Euler(lookPoint));
    nuke->Enable();
    auto* arrow = dynamic_cast<NukeBehaviour*>(nuke);
    if (arrow) {
        arrow->Target(SkinComponent && SkinComponent->Ally());
        arrow->EnableCollider(true);
        if (InfoComponent.TargetLocked) arrow->FocusTarget(lastTarget.get());
    }
    // Added without asking WantFmove, unlike the effects in RealiseSpell and CollisionEffect.
    EntityManagerHooks::AddSubjectForFixedMove(*nuke);
    if (arrow) {
        // The shooter is held by id: the arrow may land after it is gone.
        const std::string shooter = InfoComponent.GUID;
        arrow->SetPrimaryCollised([shooter](EntityWrapper& body, const engine::Vector3& point) {
            // Looked up at the moment of impact; if the shooter has left by then, the hit does no
            // damage.
            CharacterEntity* self = Manager().GetCharacterEntity(shooter);
            if (!self) return;
            engine::Log::Info(self->LogName() + ": arrow impact on " + body.OwnerGUID);
            self->ExecutePhysDamage(body.OwnerGUID, point, true);
        });
    }
    engine::Log::Info(LogName() + ": arrow shot");
}

}  // namespace tharnvale
