#pragma once
// The one object that writes a character's animator: parameters, layer weights and the
// root-motion turn-around. Every character operation that shows itself in the animation
// goes through one of the calls below, so the vocabulary the animation assets share with
// the code (animator_vocabulary.h) is used here and nowhere else.
//
// Rules kept by every call:
//  - parameters are set by the ids of CharacterStaticInfo; only "WantChangeAngle",
//    "AngleComparison" and "FrameLayerSync" go by name;
//  - every action call except EquipWeapon first stops the turn reaction
//    (KillAngleReaction and BlockByRootMotion = false); rolls, attacks, parries, sealed
//    spells, falls and spell casts also reset the left arm (its running weight animation
//    stopped and its remembered weight 0, the layer-2 weight itself left as it is);
//  - death and resurrection reset the action triggers in the order "ATTACK",
//    "DISBALANCE", "DISBALANCE_FORWARD", "RESTORE_BALANCE", "DEATH", "PARRY", "ForceRes",
//    "Healing_Grass";
//  - layer weights move by tweens of their own (one per layer, a new request replaces the
//    running one) and never go below 0.001;
//  - SetMoveValues runs each physics step for moving characters: its damping time restarts
//    at the constructor's damp time whenever the input pair changes and runs down under a
//    steady one; the minor axis of a diagonal is snapped to its sign before it is written.
// The object lives as long as its character's current body (InitComponents makes a new
// one); its tweens die with it or with the animator's object.

#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween_handle.h"

namespace tharnvale {

class AnimatorComponent {
public:
    // Targets of the layer weights: "on" and the lowest "off" the layers go to.
    static constexpr float kLayerOn = 1.0f;
    static constexpr float kLayerOff = 0.001f;
    // Seconds each layer takes to reach its target.
    static constexpr float kLeftArmBlendSeconds = 0.3f;
    static constexpr float kCastLayerBlendSeconds = 0.7f;
    static constexpr float kBowLayerBlendSeconds = 0.2f;
    // Share of the movement values kept when an action drops them at once.
    static constexpr float kForceDecreaseFactor = 0.25f;
    // A breakable turn ends once the smoothed stick amount passes these.
    static constexpr float kBreakTurnAtHalfStick = 0.5f;
    static constexpr float kBreakTurnOtherwise = 0.85f;

    AnimatorComponent(engine::Animator* animator, float rotateTimeWhenRun, float dampTime);
    ~AnimatorComponent();
    AnimatorComponent(const AnimatorComponent&) = delete;
    AnimatorComponent& operator=(const AnimatorComponent&) = delete;

    engine::Animator* animator() const { return animator_.get(); }

    // Settings of the animator.
    void SetAnimationPhysic(bool physic);
    void SetAnimationCM(bool alwaysAnimate);
    void RootMotion(bool apply);
    void SetLockTarget(bool locked);
    // The base layer's current state carries "ONFIRE".
    bool AttackReady() const;
    float getVerticalTilt() const { return getVerticalTilt_; }
    float getHorizontalTilt() const { return getHorizontalTilt_; }
    float MovementFactor() const;

    // Movement parameters; dt is the step of the current update (the physics step inside
    // one, the frame time otherwise).
    void SetMoveValues(float verticalTilt, float horizontalTilt);
    void SetMoveValues(float verticalTilt, float horizontalTilt, float dt);
    void ForceDeacreaseMoveValues();

    // Turn-around by root motion.
    void RotationRoot(float direction, float time, bool rootMotion);
    void RotateRoot(float direction, float time, bool rootMotion);
    void KillAngleReaction();
    // The running turn's animation turns the character: root motion is applied until the
    // turn ends (unless it was on already), and the body's animator hands it to the
    // character's root (body_root_motion.h). For the device that moves the character; a
    // replica only shows the turn and follows the rotation it is sent.
    void TurnByRootMotion();
    void CompareBlockMotion(float endVal, float compareTime);
    bool BlockByRootMotion() const { return blockByRootMotion_; }
    void SetBlockByRootMotion(bool block) { blockByRootMotion_ = block; }
    bool breakableRM() const { return breakableRM_; }
    void SetBreakableRM(bool breakable) { breakableRM_ = breakable; }
    float rotateTimeWhenRun() const { return rotateTimeWhenRun_; }
    float curRotateTime() const { return curRotateTime_; }

    // Actions.
    virtual void ExecuteRoll(int forward, int side);
    void ExecuteSprintAttack();
    void ExecuteDodgeAttack();
    void ExecuteAttack(int attackNum);
    void ExecuteParry();
    void ExecuteSealedSpell(int number);
    void Falling();
    void Landing();
    void HardLanding();
    void ExecuteCastSpell(int indexAnimation);
    void ExecuteRealiseSpell();
    void ExecuteDeath();
    void ExecuteRessurection(bool immediatly);
    void ExecuteDisbalanced(bool forward);
    void ExecuteHealing();
    void ExecuteBalanced();
    void ExecuteWallBreak();
    void OpenDoor();
    void EquipWeapon();

    // Layer weights.
    void ChangeLeftArmLayerValue(bool block);
    void CastForwardLayer(bool enable);
    void SetBowLayer(bool enable);
    float getLeftArmsLayerValue() const { return getLeftArmsLayerValue_; }
    float castSpellLayer() const { return castSpellLayer_; }
    float bowLayer() const { return bowLayer_; }
    float dampTime() const { return dampTime_; }

    void ResetFullStackTriggers();

private:
    void StopTurnReaction();
    // Root motion back off, if the running turn switched it on.
    void ReleaseTurnRootMotion();
    void ResetLeftArm();
    engine::TweenHandle AnimateLayer(int layer, float& remembered, float target, float seconds);
    void WriteLayer(int layer, float value);
    void SetTrigger(int id);
    void ResetTrigger(int id);

    // What the movement feed reads and writes at every step comes first, together, and the
    // layers, tweens and turns that only actions touch after it: with hundreds of characters
    // a step costs mostly the cache lines it reads.
    engine::Ref<engine::Animator> animator_;
    engine::Vector2 fullTilt_;
    float moveMagnitude_ = 0.0f;
    float ltmoveMagnitude_ = 0.0f;
    float horAbs_ = 0.0f;
    float verAbs_ = 0.0f;
    bool breakableRM_ = false;
    bool targetLocked_ = false;
    bool blockByRootMotion_ = false;  // read at every step through the movement's getter
    float getVerticalTilt_ = 0.0f;
    float getHorizontalTilt_ = 0.0f;
    const float defaultDampTime_;
    float dampTime_;
    float vt_ = 0.0f;
    float ht_ = 0.0f;

    float rotateTimeWhenRun_;
    float curRotateTime_ = 0.0f;
    engine::TweenHandle rotateTween_;
    bool turnAppliesRootMotion_ = false;
    float bowLayer_ = 0.0f;
    float castSpellLayer_ = 0.0f;
    float getLeftArmsLayerValue_ = 0.0f;
    engine::TweenHandle bowTween_;
    engine::TweenHandle castTween_;
    engine::TweenHandle leftArmTween_;
};

}  // namespace tharnvale
