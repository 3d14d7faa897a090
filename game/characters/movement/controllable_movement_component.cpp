/*
 * Turns stick input into walking, sprinting, strafing and turning of one body. SetMovementDeltas
 * stores the axes and the wanted direction, or reshapes the axes to circle a lock target. ExecuteA
 * works out the stick amount and the sprint, then SetMoving picks LockedPass or FreePass. ExecuteB
 * hands the animation its values and has to come after ExecuteA, or a free body shows the previous
 * step's stick amount.
 */
#include "game/characters/movement/controllable_movement_component.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/time.h"
#include "game/base/math_appx.h"
#include "game/characters/movement/turn_angles.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

float SignOf(float value) {
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// Read from the table at each call, while walk and run are copied once at construction.
float SprintSpeed() {
    const auto& speeds = CharacterStaticInfo::Base_Move_Speed;
    return speeds.size() > 2 ? speeds[2] : 0.0f;
}

}  // namespace

CotrollableMovementComponent::CotrollableMovementComponent(engine::CharacterController* c,
                                                           float yCenter)
    : MovementComponent(c, yCenter) {
    // The balance table may carry more than walk, run and sprint; this reads only walk and
    // run (the sprint reads the table itself), and a speed the table lacks is 0.
    const std::span<const float> shared = CharacterStaticInfo::Base_Move_Speed;
    baseMoveSpeed.walk = shared.size() > 0 ? shared[0] : 0.0f;
    baseMoveSpeed.run = shared.size() > 1 ? shared[1] : 0.0f;
}

void CotrollableMovementComponent::UnsubFull() {
    WantFallEvent = nullptr;
    RotateWhenMoveDelegate = nullptr;
    AnimatorValueChanges = nullptr;
    AnimatorRotRoot = nullptr;
    ChangeAndLocked.reset();
    CanWalkWhenLocked.reset();
    TargetLocked.reset();
    Dodge.reset();
    BlockByRM.reset();
    Renderable.reset();
    StaminaTicker = {};
}

int CotrollableMovementComponent::StaminaCurrent() const {
    return StaminaTicker.Current ? StaminaTicker.Current() : 0;
}

void CotrollableMovementComponent::SpendStamina(int amount) {
    if (StaminaTicker.RemoveCurrent) StaminaTicker.RemoveCurrent(amount);
}

// The speed goes in steps: 0.1 gives 0, 0.2 and 0.5 both give walk, 0.51 gives run. 0.5 has to
// count as walking, because SetMovementDeltas clamps to it when only walking is allowed.
float CotrollableMovementComponent::GetMoveSpeedByDirections() const {
    if (movementFactor <= kWalkThreshold) return 0.0f;
    return movementFactor <= kRunThreshold ? baseMoveSpeed.walk : baseMoveSpeed.run;
}

void CotrollableMovementComponent::DropSprint() {
    sprint = false;
    sprintTicker = 0.0f;
    moveSpeedAdditive = 1.0f;
}

// Each call with true starts the 0.7 s hold again, so repeating it every frame would keep the
// sprint from starting. A press during an action that forbids walking is handled as a release.
void CotrollableMovementComponent::Sprint(bool sprinted) {
    const bool allowed = !Read(ChangeAndLocked) || Read(CanWalkWhenLocked);
    if (allowed && sprinted) {
        wantSprint = true;
        sprintPenetration = kSprintHoldSeconds;
        return;
    }
    wantSprint = false;
    sprint = false;
    sprintTicker = 0.0f;
    sprintPenetration = 0.0f;
}

// The 2 stamina are needed only to start: a running sprint goes on at 1 and ends at 0.
// moveSpeedAdditive scales the animation values; the body's sprint speed comes from SprintSpeed.
void CotrollableMovementComponent::ExecuteA(float dt) {
    // 1. Sprint start.
    if (wantSprint && StaminaCurrent() >= kSprintMinStamina) {
        sprintPenetration -= dt;
        if (sprintPenetration <= 0.0f) {
            sprint = true;
            moveSpeedAdditive = kSprintSpeedFactor;
        }
    }
    // 2. Sprint upkeep, on the stick amount of the previous step.
    if (movementFactor <= kStickReleased) {
        // If the hold runs out with the stick at rest, the first block sets sprint and this one
        // ends it at once, so the button has to be pressed again.
        if (sprint) wantSprint = false;
        DropSprint();
    } else if (!sprint) {
        sprintTicker = 0.0f;
        moveSpeedAdditive = 1.0f;
    } else if (StaminaCurrent() <= 0) {
        wantSprint = false;
        DropSprint();
    } else {
        moveSpeedAdditive = kSprintSpeedFactor;
        sprintTicker -= dt;
        if (sprintTicker <= 0.0f) {
            sprintTicker = CharacterStaticInfo::SprintStaminaTick;
            SpendStamina(CharacterStaticInfo::SprintStaminaCost);
        }
    }
    // 3.
    movementFactor = Mathf::Max(std::fabs(vertAxis), std::fabs(horAxis));
    // 4.
    if (Read(Renderable) && SupportFootIk) ColliderCorrection(dt);
    // 5.
    if (Read(CanWalkWhenLocked)) SetMoving(Read(TargetLocked), false);
    // 6.
    if (Read(ChangeAndLocked)) return;
    // 7.
    curTimeAnglePenetration += dt;
    SetMoving(Read(TargetLocked), sprint);
    // 8.
    if (Read(Renderable) && CheckExtremalVelocity() && WantFallEvent) WantFallEvent();
}

// Eases the controller towards the fitted centre and height by a share of the remaining way per
// step. CheckGroundDist later compares the two ground points stored here.
void CotrollableMovementComponent::ColliderCorrection(float dt) {
    engine::Transform* body = Body();
    engine::CharacterController* c = controller.get();
    if (!body || !c || !footIk.FixedColliderCorrection) return;
    const Vector3 position = body->position();
    const float blend = lerpSdColrHCorr * dt;
    lerpedDirectionGround = Vector3::Lerp(
        position, position + body->forward() * vertAxis + body->right() * horAxis, blend);
    latestGroundPos = footIk.FixedColliderCorrection(lerpedDirectionGround, newHeight, newCenter);
    const float centre = Mathf::Clamp(defCenter + newCenter, minCentrCollider, maxCentrCollider);
    c->SetCenter({0.0f, Mathf::Lerp(c->center().y, centre, blend), 0.0f});
    c->SetHeight(MathAppx::Flerp(c->height(), defHeight - newCenter / 2.0f, blend));
}

void CotrollableMovementComponent::SetMoving(bool locked, bool sprinting) {
    if (Read(BlockByRM)) return;
    predictMovementFactor = movementFactor > kStickPushed
                                ? predictMovementFactor + engine::Time::fixedDeltaTime()
                                : 0.0f;
    if (locked && !sprinting)
        LockedPass();
    else
        FreePass(locked, sprinting);
}

// A standing body turns only for a fresh lock: SetLockTarget sets firstLook, and the turn goes on
// over several steps until 7 degrees or less remain.
void CotrollableMovementComponent::LockedPass() {
    engine::Transform* body = Body();
    if (!body) return;
    if (movementFactor > kWalkThreshold) {
        LookLockTarget(kLockTurnDivisor);
        firstLook = false;
    } else if (firstLook) {
        const Vector3 offset = GetLockTargetPos() - body->localPosition();
        angleComparison = Vector3::SignedAngle(offset, body->forward(), Vector3::up());
        if (std::fabs(angleComparison) > kFirstLookDegrees)
            LookLockTarget(kLockTurnDivisor);
        else
            firstLook = false;
    }
    // Only the signs of the input count here, so a diagonal (1, 1) is cut to (0.71, 0.71) and is
    // no faster than going straight.
    const Vector2 d = Vector2::ClampMagnitude({directForward, directSide}, 1.0f);
    if (lastSqrDistLockTarget > 1.0f) {
        MoveByACertainDirection(body->forward() * d.x + body->right() * d.y,
                                GetMoveSpeedByDirections());
    } else if (movementFactor > kWalkThreshold) {
        // Dividing by the stick amount lets the larger axis reach the full speed: with axes (0,
        // 0.8) and a run speed of 4, 4 / 0.8 * 0.8 gives 4. The threshold keeps the divisor above
        // 0.
        MoveForwardWithSide(vertAxis, horAxis, GetMoveSpeedByDirections() / movementFactor);
    }
}

void CotrollableMovementComponent::FreePass(bool locked, bool sprinting) {
    engine::Transform* body = Body();
    if (!body) return;
    // How far the body is off the wanted direction, and the turn back towards it that
    // LookTransform(wtf) would work out again from the same forward.
    const TurnAngles turn = SignedAnglesBothWays(body->forward(), wtf, Vector3::up());
    // A sprint while locked counts as aligned, so it moves off at once without a turn-around; the
    // body still turns by turn.back.
    const float angle = locked ? 0.0f : turn.there;
    angleComparison = angle;
    wantedAngle = std::fabs(angle) > kTurnAroundDegrees;
    if (wantedAngle && curTimeAnglePenetration > kTurnAroundPauseSeconds &&
        predictMovementFactor >= kTurnAroundPushSeconds) {
        curTimeAnglePenetration = 0.0f;
        if (RotateWhenMoveDelegate) RotateWhenMoveDelegate(angle);
        return;
    }
    MoveRotation(turn.back, kFreeTurnDivisor);
    const float a = std::fabs(angle);
    const float f = movementFactor;
    // At rest the body finishes its turn on the spot. By the next test, a stick at 0.5 walks off
    // only within 45 degrees of the wanted direction.
    if (a > kAlignedDegrees && f == 0.0f) return;
    if (f > 0.0f && a > f * kWalkOffDegreesPerStick) return;
    // Once aligned, the wanted direction becomes zero until new axes set it. Before that it is
    // rebuilt from the last axes, so it follows a navigator that turns meanwhile.
    if (a < kAlignedDegrees) latestAxeVert = latestAxeHor = 0.0f;
    wtf = NavDirection(latestAxeVert, latestAxeHor);
    if (ccEnabled) {
        MoveForward(sprinting ? SprintSpeed() : GetMoveSpeedByDirections());
    } else if (const engine::Transform* nav = GetNav()) {
        ForceSetPosition(nav->position());
    }
}

void CotrollableMovementComponent::SetMovementDeltas(float v, float h) {
    const bool onlyWalk = Read(CanWalkWhenLocked);
    if (onlyWalk) {
        vertAxis = Mathf::Clamp(v, -kOnlyWalkAxis, kOnlyWalkAxis);
        horAxis = Mathf::Clamp(h, -kOnlyWalkAxis, kOnlyWalkAxis);
    } else {
        vertAxis = v;
        horAxis = h;
    }
    directForward = SignOf(v);
    directSide = SignOf(h);
    // During such an action the axes are still stored, for CustomAttackRotation and
    // RecalcAngeComparison; the wanted direction and animation values stay as they were.
    if (Read(ChangeAndLocked) && !onlyWalk) return;

    if (Read(TargetLocked)) {
        if (vertAxis >= 0.0f && !sprint) {
            const engine::Transform* body = Body();
            const engine::Transform* target = GetLockTarget();
            // A lock without a target body counts as far away: no circling around nothing.
            const float a = body && target
                                ? (body->localPosition() - target->position()).sqrMagnitude() /
                                      kCircleSqrDistanceScale
                                : Mathf::Infinity;
            lastSqrDistLockTarget = a;
            // a reaches 1 at about 1.64 units. At 1.5 units it is 2.25 / 2.7 = 0.83, and its
            // fourth power is 0.48: a full forward push closes in at 0.48 while the side axis
            // becomes 1 or -1.
            if (a * a >= 1.0f) {
                lastDeltaAnimVertical = vertAxis;
                lastDeltaAnimHorizontal = horAxis;
                return;
            }
            if (std::fabs(horAxis) > kSideInputThreshold) lastSign = horAxis > 0.0f;
            const float side =
                std::fabs(horAxis) < vertAxis - kCircleSideMargin ? vertAxis : horAxis;
            vertAxis = Mathf::Clamp(a * a * a * a * vertAxis, 0.0f, 1.0f);
            horAxis = std::fabs(side) * (lastSign ? 1.0f : -1.0f);
            lastDeltaAnimVertical = 0.0f;
            lastDeltaAnimHorizontal = horAxis;
            return;
        }
        lastDeltaAnimVertical = vertAxis;
        lastDeltaAnimHorizontal = horAxis;
        latestAxeVert = vertAxis;
        latestAxeHor = horAxis;
        wtf = NavDirection(latestAxeVert, latestAxeHor);
        return;
    }
    lastDeltaAnimVertical = vertAxis;
    lastDeltaAnimHorizontal = horAxis;
    // A released stick keeps the last direction, so FreePass can finish the turn. The raw input is
    // used below because clamping each axis would bend it: (1, 0.5) would become (0.5, 0.5), 45
    // degrees instead of 27.
    if (v == 0.0f && h == 0.0f) return;
    latestAxeVert = v;
    latestAxeHor = h;
    wtf = NavDirection(v, h);
}

void CotrollableMovementComponent::HandOver(float vertical, float horizontal) {
    if (AnimatorValueChanges) AnimatorValueChanges(vertical, horizontal);
}

void CotrollableMovementComponent::ExecuteB() {
    if (!Read(TargetLocked)) {
        lastDeltaAnimHorizontal = 0.0f;
        lastDeltaAnimVertical = std::fabs(movementFactor) * moveSpeedAdditive;
    }
    if (Read(ChangeAndLocked)) {
        if (Read(CanWalkWhenLocked) || Read(Dodge)) {
            HandOver(lastDeltaAnimVertical, lastDeltaAnimHorizontal);
        } else {
            lastDeltaAnimVertical = lastDeltaAnimHorizontal = 0.0f;
            HandOver(0.0f, 0.0f);
        }
    } else if (sprint) {
        // A sprint shows at full strength however far the stick is pushed: at 0.6 this hands over
        // 1.5, not 0.9.
        HandOver(moveSpeedAdditive, 0.0f);
    } else {
        HandOver(lastDeltaAnimVertical, lastDeltaAnimHorizontal);
    }
}

// Without a lock the turn-around clock starts again, which delays the next turn-around. With one,
// a standing body outside an action is set to face the target.
void CotrollableMovementComponent::SetLockTarget(engine::Transform* target) {
    MovementComponent::SetLockTarget(target);
    if (!Read(TargetLocked)) {
        curTimeAnglePenetration = 0.0f;
    } else if (!Read(ChangeAndLocked) && movementFactor == 0.0f) {
        firstLook = true;
    }
}

void CotrollableMovementComponent::RecalcAngeComparison() {
    wtf = NavDirection(vertAxis, horAxis);
    curTimeAnglePenetration = 0.0f;
    lastDeltaAnimVertical = lastDeltaAnimHorizontal = 0.0f;
}

void CotrollableMovementComponent::CustomAttackRotation(float k) {
    Quaternion target = CurrentRotation();
    if (Read(TargetLocked)) {
        target = Quaternion::LookRotation(GetLookPointTarget());
    } else {
        const Vector3 look = NavDirection(vertAxis, horAxis);
        // With the stick at rest the direction is zero; the target stays the current rotation and
        // nothing turns.
        if (look != Vector3::zero()) target = Quaternion::LookRotation(look);
    }
    RotateTransform(target, k);
}

// A higher speed gives a smaller divisor: speed 1 gives 4, a quarter of the angle per call, and
// speed 2 gives 2, a half. Without a lock the body turns to the navigator's forward, not to the
// stick.
void CotrollableMovementComponent::LookBySpeed(float speed) {
    if (speed == 0.0f) return;
    const float k = std::pow(kLookBySpeedBase, 1.0f / speed);
    if (Read(TargetLocked))
        LookLockTarget(k);
    else
        LookTransform(k);
}

// lookPoint is used as a direction, and the move follows the facing from before the turn.
void CotrollableMovementComponent::RotationAndMove(const Vector3& lookPoint, float speed) {
    MoveForward(speed);
    LookTransform(lookPoint, kFreeTurnDivisor);
}

}  // namespace tharnvale
