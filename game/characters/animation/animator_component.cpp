/*
 * Turns movement input, turn-arounds and character actions into animator parameters, triggers and
 * layer weights. SetMoveValues feeds the movement parameters and may end a breakable turn;
 * RotationRoot starts a turn as a tween, and KillAngleReaction is the common end for it, whether
 * time runs out, the stick breaks it or an action begins. Action calls stop the turn first and
 * then set their trigger. Layer blends go through AnimateLayer, which remembers each weight in a
 * member, so a new blend starts from that value. The animator is checked before each use, so
 * without one the calls change only the members.
 */
#include "game/characters/animation/animator_component.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/name_hash.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "game/characters/animation/animator_vocabulary.h"
#include "game/characters/animation/body_root_motion.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {

namespace {

using CSI = CharacterStaticInfo;

// Hashed once here; AttackReady compares it with the tag hash of the base layer's state.
const int atakStateTag = engine::NameHash(kTagOnFire);

engine::Tweens& TweensOf() {
    return engine::Engine::Current().System<engine::Tweens>();
}

float SignOf(float value) {
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

}  // namespace

AnimatorComponent::AnimatorComponent(engine::Animator* animator, float rotateTimeWhenRun,
                                     float dampTime)
    : animator_(animator),
      defaultDampTime_(dampTime),
      dampTime_(dampTime),
      rotateTimeWhenRun_(rotateTimeWhenRun) {
    if (animator) RouteRootMotionToCharacter(*animator);
}

AnimatorComponent::~AnimatorComponent() {
    // The tweens call back into this object; none may outlive it.
    bowTween_.Kill();
    castTween_.Kill();
    leftArmTween_.Kill();
    rotateTween_.Kill();
    // The animator can outlive this object, so root motion that a turn switched on is switched off
    // here.
    ReleaseTurnRootMotion();
}

void AnimatorComponent::SetAnimationPhysic(bool physic) {
    if (auto* a = animator())
        a->updateMode = physic ? engine::AnimatorUpdateMode::AnimatePhysics
                               : engine::AnimatorUpdateMode::Normal;
}

void AnimatorComponent::SetAnimationCM(bool alwaysAnimate) {
    if (auto* a = animator())
        a->cullingMode = alwaysAnimate ? engine::AnimatorCullingMode::AlwaysAnimate
                                       : engine::AnimatorCullingMode::CullUpdateTransforms;
}

void AnimatorComponent::RootMotion(bool apply) {
    // Set outright, the setting outlasts any turn that is running.
    turnAppliesRootMotion_ = false;
    if (auto* a = animator()) a->applyRootMotion = apply;
}

void AnimatorComponent::ReleaseTurnRootMotion() {
    // Only root motion switched on by TurnByRootMotion is undone; a setting made through
    // RootMotion stays.
    if (!turnAppliesRootMotion_) return;
    turnAppliesRootMotion_ = false;
    if (auto* a = animator()) a->applyRootMotion = false;
}

void AnimatorComponent::SetLockTarget(bool locked) {
    // Kept as well as written, because SetMoveValues needs it to choose between the two moving
    // states.
    targetLocked_ = locked;
    if (auto* a = animator()) a->SetFloat(CSI::FLOAT_STATE, locked ? 1.0f : 0.0f);
}

bool AnimatorComponent::AttackReady() const {
    const auto* a = animator();
    return a && a->GetCurrentAnimatorStateInfo(kBaseLayer).tagHash == atakStateTag;
}

float AnimatorComponent::MovementFactor() const {
    const auto* a = animator();
    return a ? a->GetFloat(CSI::VELOCITY_MOVEMENT) : 0.0f;
}

void AnimatorComponent::SetMoveValues(float verticalTilt, float horizontalTilt) {
    SetMoveValues(verticalTilt, horizontalTilt, engine::Time::deltaTime());
}

void AnimatorComponent::SetMoveValues(float v, float h, float dt) {
    getVerticalTilt_ = v;
    getHorizontalTilt_ = h;
    fullTilt_ = {v, h};
    horAbs_ = std::fabs(h);
    verAbs_ = std::fabs(v);
    // The length of a diagonal is cut to its larger axis: 0.6 and 0.8 have length 1.0 but give
    // 0.8, so moving diagonally is no faster than along one axis.
    moveMagnitude_ =
        engine::Mathf::Clamp(fullTilt_.magnitude(), 0.0f, engine::Mathf::Max(verAbs_, horAbs_));

    if (moveMagnitude_ > 0.0f && dampTime_ > 0.0f) {
        // A changed pair restarts the damping before this step's dt is taken off, so the first
        // step after a change uses the default less dt. vt_ and ht_ hold the raw pair of the
        // previous call for this test.
        if (v != vt_ || h != ht_) dampTime_ = defaultDampTime_;
        dampTime_ -= dt;
    } else {
        dampTime_ = dampTime_ < 0.0f ? 0.0f : defaultDampTime_;
    }
    vt_ = v;
    ht_ = h;

    engine::Animator* a = animator();
    if (a) a->SetFloat(CSI::VELOCITY_MOVEMENT, moveMagnitude_, dampTime_, dt);

    if (breakableRM_) {
        if (moveMagnitude_ > 0.0f) {
            // The smoothed amount closes 2 * dt of the gap to the stick in each step, so a brief
            // push does not break the turn. At full stick from 0 with steps of 0.02 s it goes
            // 0.04, 0.078 and so on, and passes 0.85 after about 47 steps, a little under a
            // second. Letting the stick go sets it back to 0.
            ltmoveMagnitude_ = engine::Mathf::Lerp(ltmoveMagnitude_, moveMagnitude_, 2.0f * dt);
            const float limit =
                moveMagnitude_ == 0.5f ? kBreakTurnAtHalfStick : kBreakTurnOtherwise;
            if (ltmoveMagnitude_ > limit) KillAngleReaction();
        } else {
            ltmoveMagnitude_ = 0.0f;
        }
    }

    // 0 is standing still, 1 moving with a locked target, 2 moving freely.
    const int state = (v == 0.0f && h == 0.0f) ? 0 : (targetLocked_ ? 1 : 2);
    if (a) a->SetInteger(CSI::TRANSITION_STATE, state);

    // Works on the raw input after the magnitude is taken, so the snap changes the direction
    // parameters but not the speed. For example, v = 0.3 and h = -0.8 give 1 and -0.8. Equal axes,
    // and input along a single axis, stay as they are.
    if (h != 0.0f && horAbs_ > verAbs_ && v != 0.0f)
        getVerticalTilt_ = SignOf(v);
    else if (v != 0.0f && verAbs_ > horAbs_ && h != 0.0f)
        getHorizontalTilt_ = SignOf(h);

    if (a) {
        a->SetFloat(CSI::VERTICAL_MOVE, getVerticalTilt_, dampTime_, dt);
        a->SetFloat(CSI::HORIZONTAL_MOVE, getHorizontalTilt_, dampTime_, dt);
    }
}

// Written without damping, so the drop shows at once. It works on the stored values, so repeated
// calls add up (1, 0.25, 0.0625) until the next SetMoveValues replaces them.
void AnimatorComponent::ForceDeacreaseMoveValues() {
    getVerticalTilt_ *= kForceDecreaseFactor;
    getHorizontalTilt_ *= kForceDecreaseFactor;
    if (auto* a = animator()) {
        a->SetFloat(CSI::VERTICAL_MOVE, getVerticalTilt_);
        a->SetFloat(CSI::HORIZONTAL_MOVE, getHorizontalTilt_);
    }
}

void AnimatorComponent::RotationRoot(float direction, float time, bool rootMotion) {
    curRotateTime_ = 0.0f;
    blockByRootMotion_ = rootMotion;
    // An earlier turn must stop first, or two tweens would write curRotateTime_ and the block
    // flag.
    rotateTween_.Kill();
    // The tween runs from 0 to time in time seconds, so its value is the turn's progress. The
    // callback sets the block flag from that progress, so the rootMotion argument holds only until
    // the first call. The exact comparison with time matches when the tween delivers its end
    // value, and that ends the turn.
    rotateTween_ = TweensOf().To(
        [this, time](float value) {
            curRotateTime_ = value;
            blockByRootMotion_ = value != time;
            if (value == time) KillAngleReaction();
        },
        curRotateTime_, time, time);
    if (auto* a = animator()) {
        rotateTween_.SetTarget(*a);
        a->SetBool(kParamWantChangeAngle, true);
        a->SetFloat(kParamAngleComparison, direction);
    }
}

void AnimatorComponent::TurnByRootMotion() {
    engine::Animator* a = animator();
    // Call it after RotationRoot or RotateRoot, since it needs a running turn. If root motion is
    // on already, the turn does not claim it, and so its end will not switch it off.
    if (!a || !rotateTween_.IsActive() || a->applyRootMotion) return;
    a->applyRootMotion = true;
    turnAppliesRootMotion_ = true;
}

// The time passed in is ignored in favour of the constructor's rotateTimeWhenRun. Marking the turn
// breakable lets SetMoveValues end it early.
void AnimatorComponent::RotateRoot(float direction, float /*time*/, bool rootMotion) {
    RotationRoot(direction, rotateTimeWhenRun_, rootMotion);
    breakableRM_ = true;
}

// Can be called with no turn running: it then just clears the flags and the parameter. Root motion
// is released here too, so each way of ending a turn gives it back.
void AnimatorComponent::KillAngleReaction() {
    blockByRootMotion_ = false;
    breakableRM_ = false;
    rotateTween_.Kill();
    ReleaseTurnRootMotion();
    if (auto* a = animator()) a->SetBool(kParamWantChangeAngle, false);
}

// Does the work of the turn tween's callback for a progress value supplied by the caller: 0.2 of
// 0.4 keeps the block on, 0.4 of 0.4 ends the turn.
void AnimatorComponent::CompareBlockMotion(float endVal, float compareTime) {
    curRotateTime_ = compareTime;
    blockByRootMotion_ = compareTime != endVal;
    if (compareTime == endVal) KillAngleReaction();
}

void AnimatorComponent::StopTurnReaction() {
    KillAngleReaction();
    blockByRootMotion_ = false;
}

void AnimatorComponent::ResetLeftArm() {
    leftArmTween_.Kill();
    // The next left-arm blend starts from this value, so it begins at 0 whatever weight the
    // stopped one had reached.
    getLeftArmsLayerValue_ = 0.0f;
}

void AnimatorComponent::SetTrigger(int id) {
    if (auto* a = animator()) a->SetTrigger(id);
}

void AnimatorComponent::ResetTrigger(int id) {
    if (auto* a = animator()) a->ResetTrigger(id);
}

void AnimatorComponent::ExecuteRoll(int forward, int side) {
    StopTurnReaction();
    ResetLeftArm();
    if (auto* a = animator()) {
        // Both axes are written before the trigger, so the roll's direction is in place when the
        // trigger is set.
        a->SetInteger(CSI::VERTICAL_DODGE_AXE, forward);
        a->SetInteger(CSI::HORIZONTAL_DODGE_AXE, side);
    }
    SetTrigger(CSI::HASHCODE_ROLLING);
}

void AnimatorComponent::ExecuteSprintAttack() {
    StopTurnReaction();
    ResetLeftArm();
    SetTrigger(CSI::HASHCODE_ATTACK_SPRINT);
}

void AnimatorComponent::ExecuteDodgeAttack() {
    StopTurnReaction();
    ResetLeftArm();
    SetTrigger(CSI::HASHCODE_ATTACK_DODGE);
}

void AnimatorComponent::ExecuteAttack(int attackNum) {
    StopTurnReaction();
    ResetLeftArm();
    SetTrigger(CSI::HASHCODE_ATTACK);
    if (auto* a = animator()) a->SetInteger(CSI::HASHCODE_ATTACK_COMBO_NUM, attackNum);
}

void AnimatorComponent::ExecuteParry() {
    StopTurnReaction();
    ResetLeftArm();
    // Attack and balance triggers set earlier are cleared so that they do not compete with the
    // parry.
    ResetTrigger(CSI::HASHCODE_ATTACK);
    ResetTrigger(CSI::HASHCODE_DISBALANCE);
    ResetTrigger(CSI::HASHCODE_RESTORE_BALANCE);
    SetTrigger(CSI::HASHCODE_PARRY);
}

void AnimatorComponent::ExecuteSealedSpell(int number) {
    StopTurnReaction();
    ResetLeftArm();
    SetTrigger(CSI::HASHCODE_SEALEDSPELL);
    if (auto* a = animator()) a->SetInteger(CSI::HASHCODE_SEALEDSPELL_NUM, number);
}

void AnimatorComponent::Falling() {
    StopTurnReaction();
    ResetLeftArm();
    SetTrigger(CSI::HASHCODE_FALLING);
}

void AnimatorComponent::Landing() {
    StopTurnReaction();
    ResetLeftArm();
    SetTrigger(CSI::HASHCODE_LANDING);
}

void AnimatorComponent::HardLanding() {
    StopTurnReaction();
    ResetLeftArm();
    SetTrigger(CSI::HASHCODE_HARD_LANDING);
}

void AnimatorComponent::ExecuteCastSpell(int indexAnimation) {
    StopTurnReaction();
    ResetLeftArm();
    // Lowered at the start of each cast, so a true left by the previous ExecuteRealiseSpell does
    // not carry over into this one.
    if (auto* a = animator()) a->SetBool(CSI::HASHCODE_SPELL_REALISED, false);
    // An index outside the table, such as -1, sets no trigger, though the turn, the left arm and
    // the flag above have been reset by then.
    if (indexAnimation >= 0 && indexAnimation < static_cast<int>(CSI::HASHCODE_SPELL.size()))
        SetTrigger(CSI::HASHCODE_SPELL[indexAnimation]);
}

void AnimatorComponent::ExecuteRealiseSpell() {
    StopTurnReaction();
    if (auto* a = animator()) a->SetBool(CSI::HASHCODE_SPELL_REALISED, true);
}

void AnimatorComponent::ResetFullStackTriggers() {
    ResetTrigger(CSI::HASHCODE_ATTACK);
    ResetTrigger(CSI::HASHCODE_DISBALANCE);
    ResetTrigger(CSI::HASHCODE_DISBALANCEFWD);
    ResetTrigger(CSI::HASHCODE_RESTORE_BALANCE);
    ResetTrigger(CSI::HASHCODE_DEATH);
    ResetTrigger(CSI::HASHCODE_PARRY);
    ResetTrigger(CSI::HASHCODE_FORCERES);
    ResetTrigger(CSI::HASHCODE_HEALINGGRASS);
}

void AnimatorComponent::ExecuteDeath() {
    StopTurnReaction();
    // Must come before the trigger: the list it clears includes the death trigger itself.
    ResetFullStackTriggers();
    SetTrigger(CSI::HASHCODE_DEATH);
}

void AnimatorComponent::ExecuteRessurection(bool immediatly) {
    StopTurnReaction();
    // Clears the forced-resurrection trigger among others, so it has to run before the choice
    // below sets one.
    ResetFullStackTriggers();
    if (immediatly) {
        SetTrigger(CSI::HASHCODE_FORCERES);
        ResetTrigger(CSI::HASHCODE_DEATH);
    } else {
        SetTrigger(CSI::HASHCODE_RESSURECTION);
    }
}

void AnimatorComponent::ExecuteDisbalanced(bool forward) {
    StopTurnReaction();
    SetTrigger(forward ? CSI::HASHCODE_DISBALANCE : CSI::HASHCODE_DISBALANCEFWD);
}

void AnimatorComponent::ExecuteHealing() {
    StopTurnReaction();
    SetTrigger(CSI::HASHCODE_HEALINGGRASS);
}

void AnimatorComponent::ExecuteBalanced() {
    StopTurnReaction();
    SetTrigger(CSI::HASHCODE_RESTORE_BALANCE);
}

void AnimatorComponent::ExecuteWallBreak() {
    StopTurnReaction();
    SetTrigger(CSI::HASHCODE_WALL_BREAK);
}

void AnimatorComponent::OpenDoor() {
    StopTurnReaction();
}

void AnimatorComponent::EquipWeapon() {
    SetTrigger(CSI::HASHCODE_EQUIP_WEAPON);
}

void AnimatorComponent::WriteLayer(int layer, float value) {
    engine::Animator* a = animator();
    // A disabled animator or inactive object is not written to. The blend's remembered value still
    // advances, so the two can differ until a later write.
    if (a && a->enabled() && a->gameObject().activeInHierarchy()) a->SetLayerWeight(layer, value);
}

// The tween keeps a pointer to remembered and to this object, so remembered must be a member, and
// the caller must store the handle for the destructor to kill. A blend reversed halfway, at 0.5,
// goes back from 0.5 without a jump, but still takes the full seconds.
engine::TweenHandle AnimatorComponent::AnimateLayer(int layer, float& remembered, float target,
                                                    float seconds) {
    float* field = &remembered;
    engine::TweenHandle handle = TweensOf().To(
        [this, layer, field](float value) {
            *field = value;
            WriteLayer(layer, value);
        },
        remembered, target, seconds);
    if (auto* a = animator()) handle.SetTarget(*a);
    return handle;
}

void AnimatorComponent::ChangeLeftArmLayerValue(bool block) {
    // Stopped before the new one starts, so that two blends do not write the same layer. The cast
    // and bow layers below follow the same order.
    leftArmTween_.Kill();
    leftArmTween_ = AnimateLayer(kLeftArmLayer, getLeftArmsLayerValue_,
                                 block ? kLayerOn : kLayerOff, kLeftArmBlendSeconds);
}

void AnimatorComponent::CastForwardLayer(bool enable) {
    castTween_.Kill();
    castTween_ = AnimateLayer(kCastWalkLayer, castSpellLayer_, enable ? kLayerOn : kLayerOff,
                              kCastLayerBlendSeconds);
}

// Has its own handle and remembered weight, so it can run alongside the left-arm and cast blends
// without disturbing them.
void AnimatorComponent::SetBowLayer(bool enable) {
    bowTween_.Kill();
    bowTween_ =
        AnimateLayer(kBowLayer, bowLayer_, enable ? kLayerOn : kLayerOff, kBowLayerBlendSeconds);
}

}  // namespace tharnvale
