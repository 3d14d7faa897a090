#pragma once
// A character's movement: the capsule character controller that carries its body, the
// navigator whose forward and right give input its directions, and the lock target. This
// base serves characters that only copy a position from elsewhere (remote players): its
// per-step operations do nothing, while the placement, turning and query operations below
// serve every Part that asks where a character stands or faces.
//
// Conventions: positions in world units, speeds in units per second, angles in degrees
// (positive turns to the right about the up axis), times in seconds. Distances between
// characters are compared as squares (CheckDistanceToPoint). Every move is one
// CharacterController::SimpleMove with a horizontal velocity; the controller adds gravity
// itself. The body must stay a root object: the lock-on offsets mix its local position with
// world positions.
//
// The foot IK of the body is reached through FootIkLink (what the body's foot IK offers the
// collider correction), so this file needs nothing of the body but the controller.

#include <functional>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"

namespace tharnvale {

// What the body's foot IK gives the movement: its collider-centre bounds and the correction
// that probes the ground at a point ahead of the feet, proposes a new collider height and
// centre offset (through the references) and returns the ground point it found.
struct FootIkLink {
    float minCentr = 0.0f;
    float maxCentr = 0.0f;
    std::function<engine::Vector3(const engine::Vector3& probe, float& newHeight, float& newCenter)>
        FixedColliderCorrection;
};

class MovementComponent {
public:
    // Default blend rate of the collider correction, per second.
    static constexpr float kColliderBlendPerSecond = 2.0f;
    // RotationAndMove of the base turns by 1/180 of the remaining angle per call.
    static constexpr float kBaseRollTurnDivisor = 180.0f;
    // LerpingForceSetPosition closes this many physics steps' worth of the gap per call.
    static constexpr float kLerpPositionPerStep = 7.0f;
    // DontSeeObject: the facing is within about 43 degrees of the direction.
    static constexpr float kFacingDotThreshold = 0.93f;
    // BigAngleLock and CalculateNearestTarget, utilities nothing calls.
    static constexpr float kBigAngleDot = 0.666f;
    static constexpr float kNearTargetSqrDistance = 4.0f;
    static constexpr float kGroundProbeHeight = 2.0f;
    static constexpr float kGroundDriftSqrDistance = 1.5f;

    MovementComponent(engine::CharacterController* controller, float yCenter);
    virtual ~MovementComponent() = default;
    MovementComponent(const MovementComponent&) = delete;
    MovementComponent& operator=(const MovementComponent&) = delete;

    // Virtual operations, in slot order; the base leaves all but the last two empty.
    virtual void UnsubFull() {}
    virtual void Sprint(bool) {}
    virtual void SetMovementDeltas(float, float) {}
    virtual void RecalcAngeComparison() {}
    virtual void CustomAttackRotation(float) {}
    virtual void LookBySpeed(float) {}
    virtual void ExecuteB() {}
    virtual void ExecuteA(float) {}
    virtual void RotationAndMove(const engine::Vector3& lookPoint, float speed);
    virtual void SetLockTarget(engine::Transform* target);

    // Wiring.
    void SetFootIk(FootIkLink footIk);
    void SetNavigator(engine::Transform* navigator);
    engine::Transform* GetNav() const;
    engine::Transform* GetLockTarget() const;
    const FootIkLink* GetFootIk() const { return SupportFootIk ? &footIk : nullptr; }

    // Queries.
    engine::Vector3 CurrentPosition() const;
    engine::Quaternion CurrentRotation() const;
    engine::Vector3 GetLockTargetPos() const;
    engine::Vector3 GetLookPoint() const;
    // The navigator's forward times `forward` plus its right times `right`: one look at the
    // navigator for both axes (the world's axes when there is none).
    engine::Vector3 NavDirection(float forward, float right) const;
    float GetVertAxis() const { return vertAxis; }
    float GetHorAxis() const { return horAxis; }
    bool CurrentSprint() const { return sprint; }
    float CurrentMovementFactor() const { return movementFactor; }
    float CurrentMovementSpeedAdditive() const { return moveSpeedAdditive; }
    bool IsGround() const;
    float CheckVelocityVertical() const;
    bool CheckExtremalVelocity() const;
    float CheckDistanceToPoint(const engine::Vector3& point) const;
    bool DontSeeObject(const engine::Vector3& direction) const;
    float GetXcorBase() const;
    engine::Quaternion GetFromEuler(float xcorr) const;
    engine::Vector2 ColliderHeight() const;
    void SetColliderHeight(const engine::Vector2& centreAndHeight);
    bool CCEnabled() const { return ccEnabled; }
    void SetCCEnabled(bool enabled) { ccEnabled = enabled; }
    engine::Transform* cashedTransformNode() const;
    engine::CharacterController* characterController() const { return controller.get(); }

    // Placement.
    void ForceSetPosition(const engine::Vector3& position);
    void LerpingForceSetPosition(const engine::Vector3& position);
    void ForceSetEulerAngles(const engine::Vector3& euler);
    void RotateTransform(const engine::Quaternion& rotation, float k);
    void MoveByACertainDirection(const engine::Vector3& direction, float speed);

    // Utilities nothing in the game calls yet, kept with the component's vocabulary.
    bool CheckGroundDist();
    bool BigAngleLock() const;
    bool CalculateNearestTarget() const;
    float DiffAngle(float v, float h, float axe) const;
    float DiffAngle(const engine::Vector3& point, float axe, float forwardScale) const;
    static float AngleBeetwen(const engine::Vector3& a, const engine::Vector3& b);
    float AngleBeetwenPntCashed(const engine::Vector3& point) const;
    engine::Vector3 GetDirection(const engine::Vector3& point) const;
    void ForceSetLookRotation(const engine::Vector3& point);
    void MoveForwardWithFactor(float factor, float speed);
    void LookTransform(engine::Transform& navigatorTransform, float k);
    void SetRigidbody(engine::CharacterController* newController);

protected:
    // Moving and turning primitives.
    void MoveTo(const engine::Vector3& direction, float speed);
    void MoveForward(float speed);
    void MoveForwardWithSide(float v, float h, float speed);
    void MoveRotation(float angle, float k);
    void LookTransform(const engine::Vector3& direction, float k);
    void LookTransform(float k);
    void LookLockTarget(float k);
    engine::Vector3 LockOffset() const;
    engine::Vector3 GetLookPointTarget() const;
    engine::Vector3 NavForward() const;
    engine::Vector3 NavRight() const;
    engine::Transform* Body() const;

    bool SupportFootIk = false;
    engine::Ref<engine::SceneObject> cashedTransform;
    engine::Vector3 latestGroundPos;
    engine::Ref<engine::SceneObject> lockTarget;
    engine::Ref<engine::SceneObject> navigator;
    bool ccEnabled = true;
    float movementFactor = 0.0f;
    float moveSpeedAdditive = 1.0f;
    bool sprint = false;
    float vertAxis = 0.0f;
    float horAxis = 0.0f;
    float defHeight = 0.0f;
    float defCenter = 0.0f;
    float rotateSpeed = 0.0f;
    float newHeight = 0.0f;
    float newCenter = 0.0f;
    float minCentrCollider = 0.0f;
    float maxCentrCollider = 0.0f;
    engine::Vector3 lerpedDirectionGround;
    FootIkLink footIk;
    engine::Ref<engine::CharacterController> controller;
    float lerpSdColrHCorr = kColliderBlendPerSecond;
};

}  // namespace tharnvale
