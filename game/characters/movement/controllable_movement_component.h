// file controllable_movement_component.h, class `CotrollableMovementComponent`
#pragma once
// Movement of every character that acts on its own (the player's, NPCs, scene allies): stick
// input (or an NPC's steering axes) becomes camera-relative walking, running and sprinting,
// strafing and circling around a locked target, the turn-around on a sharp reversal,
// foot-fitted collider correction and the detection of the start of a fall.
//
// Each physics step the controllable character calls ExecuteA(fixed step) then ExecuteB();
// input (SetMovementDeltas, Sprint) arrives in the frame, so the last call before a step
// wins. ExecuteA, in this order:
//  1. sprint start: while the button is held and stamina is at least 2, the 0.7 s hold
//     counts down; at 0 the sprint starts (speed factor 1.5);
//  2. sprint upkeep, judged on the stick amount of the previous step: a released stick
//     (<= 0.05) or empty stamina ends the sprint and forgets the button; a running sprint
//     pays SprintStaminaCost every SprintStaminaTick, the first payment on its first step;
//  3. the stick amount = max(|vertical|, |horizontal|);
//  4. collider correction, when the body is drawn and has foot IK;
//  5. while the running action allows walking, one walking pass;
//  6. while an action runs, nothing more;
//  7. the turn-around clock advances and the regular pass runs (SetMoving);
//  8. a drawn body falling faster than Average_Velocity off the ground raises WantFallEvent.
// ExecuteB hands the animation its values: (stick amount x speed factor, 0) when free,
// (1.5, 0) sprinting, the axes when locked, (0, 0) during an action that forbids walking.
//
// Thresholds (stick amounts): at most 0.1 stands, up to 0.5 walks (Base_Move_Speed[0]),
// above runs ([1]); the sprint runs at the shared Base_Move_Speed[2]. A reversal beyond 160
// degrees plays the root-motion turn-around once the stick has been past 0.3 for 0.5 s and
// 0.2 s after the previous one; otherwise the body turns a fifth of the angle per step and
// does not walk off while the angle exceeds 90 degrees times the stick amount. Locked on a
// target nearer than sqrt(2.7) units, pushing forward circles it towards the side of the
// last sideways input.
//
// The owner's flags are read through live getters on every use, never copied; UnsubFull
// drops them and every callback (an unset getter reads false, an unset stamina as empty).

#include <functional>
#include <optional>
#include <vector>

#include "game/base/functor_handler.h"
#include "game/characters/movement/movement_component.h"

namespace tharnvale {

// The speeds a walk and a run move at, in units per second. The sprint has none of its own:
// every character sprints at the shared table's speed.
struct MoveSpeeds {
    float walk = 0.0f;
    float run = 0.0f;
};

// The character's stamina as movement sees it: its current value and its spend (which also
// pauses its regeneration).
struct StaminaLink {
    std::function<int()> Current;
    std::function<void(int)> RemoveCurrent;
};

class CotrollableMovementComponent : public MovementComponent {
public:
    // Stick amounts.
    static constexpr float kWalkThreshold = 0.1f;
    static constexpr float kRunThreshold = 0.5f;
    static constexpr float kStickReleased = 0.05f;
    static constexpr float kStickPushed = 0.3f;
    static constexpr float kOnlyWalkAxis = 0.5f;
    // Sprint.
    static constexpr float kSprintHoldSeconds = 0.7f;
    static constexpr int kSprintMinStamina = 2;
    static constexpr float kSprintSpeedFactor = 1.5f;
    // Turn-around.
    static constexpr float kTurnAroundDegrees = 160.0f;
    static constexpr float kTurnAroundPauseSeconds = 0.2f;
    static constexpr float kTurnAroundPushSeconds = 0.5f;
    static constexpr float kFreeTurnDivisor = 5.0f;
    static constexpr float kWalkOffDegreesPerStick = 90.0f;
    static constexpr float kAlignedDegrees = 1.0f;
    // Lock-on.
    static constexpr float kLockTurnDivisor = 4.0f;
    static constexpr float kFirstLookDegrees = 7.0f;
    static constexpr float kCircleSqrDistanceScale = 2.7f;
    static constexpr float kSideInputThreshold = 0.05f;
    static constexpr float kCircleSideMargin = 0.1f;
    static constexpr float kLookBySpeedBase = 4.0f;

    CotrollableMovementComponent(engine::CharacterController* controller, float yCenter);

    // Members are declared in the order of how often a step reads them, those of every step
    // first: with hundreds of characters a step's cost is mostly how many cache lines of each
    // it reads.
    // Callbacks (wired by the controllable character) and live getters read at every step.
    std::function<void(float, float)> AnimatorValueChanges;
    std::optional<FunctorHandlerStruct<bool>> ChangeAndLocked;
    std::optional<FunctorHandlerStruct<bool>> CanWalkWhenLocked;
    std::optional<FunctorHandlerStruct<bool>> TargetLocked;
    std::optional<FunctorHandlerStruct<bool>> BlockByRM;
    std::optional<FunctorHandlerStruct<bool>> Renderable;

    // State.
    bool wantSprint = false;
    float sprintPenetration = 0.0f;
    float sprintTicker = 0.0f;
    bool lastSign = false;
    bool wantedAngle = false;
    float directForward = 0.0f;
    float directSide = 0.0f;
    float angleComparison = 0.0f;
    float curTimeAnglePenetration = 0.0f;
    float lastDeltaAnimHorizontal = 0.0f;
    float lastDeltaAnimVertical = 0.0f;
    float lastSqrDistLockTarget = 0.0f;
    MoveSpeeds baseMoveSpeed;
    float latestAxeVert = 0.0f;
    float latestAxeHor = 0.0f;
    engine::Vector3 wtf;
    bool firstLook = false;
    float predictMovementFactor = 0.0f;

    // Read only by some steps: a dodge, a fall, a turn, a sprint's stamina.
    std::optional<FunctorHandlerStruct<bool>> Dodge;
    std::function<void()> WantFallEvent;
    std::function<void(float)> RotateWhenMoveDelegate;
    std::function<void(float)> AnimatorRotRoot;
    // The stamina element, read live (both functions empty when unset).
    StaminaLink StaminaTicker;

    void UnsubFull() override;
    void Sprint(bool sprinted) override;
    void SetMovementDeltas(float vert, float hor) override;
    void RecalcAngeComparison() override;
    void CustomAttackRotation(float speedRotation) override;
    void LookBySpeed(float speed) override;
    void ExecuteB() override;
    void ExecuteA(float fframeTime) override;
    void RotationAndMove(const engine::Vector3& lookPoint, float speed) override;
    void SetLockTarget(engine::Transform* target) override;

    // A locked walk turns to the lock target; anything else (free, or sprinting while
    // locked) turns to the stick.
    void SetMoving(bool locked, bool sprinting);
    float GetMoveSpeedByDirections() const;

    // NPCs bring their own walk and run speeds.
    void SetBaseMoveSpeed(const MoveSpeeds& speeds) { baseMoveSpeed = speeds; }
    const MoveSpeeds& BaseMoveSpeed() const { return baseMoveSpeed; }

    // State, for the animation feed, the tests and the demonstration.
    bool wantsSprint() const { return wantSprint; }
    float angleComparisonDegrees() const { return angleComparison; }
    float turnAroundClock() const { return curTimeAnglePenetration; }
    float pushedSeconds() const { return predictMovementFactor; }
    float lockSqrDistanceScaled() const { return lastSqrDistLockTarget; }
    bool firstLookPending() const { return firstLook; }
    bool circlingRight() const { return lastSign; }
    engine::Vector3 wantedDirection() const { return wtf; }
    float animVertical() const { return lastDeltaAnimVertical; }
    float animHorizontal() const { return lastDeltaAnimHorizontal; }

private:
    static bool Read(const std::optional<FunctorHandlerStruct<bool>>& getter) {
        return getter && getter->Value();
    }
    int StaminaCurrent() const;
    void SpendStamina(int amount);
    void DropSprint();
    void ColliderCorrection(float dt);
    void HandOver(float vertical, float horizontal);
    void LockedPass();
    void FreePass(bool locked, bool sprinting);
};

}  // namespace tharnvale
