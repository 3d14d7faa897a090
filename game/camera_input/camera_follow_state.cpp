/*
 * Computes camera poses from a followed object, a navigator that serves as pivot, and rotation
 * input. RotateCamera adds input to two velocities between steps; Execute spends them, works out
 * applyedRotation and calculatedPositionForFollow, and clears them; OnRenderMove then copies that
 * pose to the rig. The free and lock states choose a rotation and leave the position to
 * FollowBehind, which moves the navigator and hangs the camera on a boom behind it. The preview
 * and death states place the camera themselves, without smoothing the position or testing for
 * walls.
 */
#include "game/camera_input/camera_follow_state.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace tharnvale {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

// The yaw part of a rotation: its x and z dropped, normalised.
Quaternion YawOf(const Quaternion& q) {
    // Dropping x and z keeps the heading only: pitch 20 with yaw 90 comes out as yaw 90. When y
    // and w are both zero there is nothing to normalise, so identity is used.
    const Quaternion yaw(0.0f, q.y, 0.0f, q.w);
    return yaw.sqrMagnitude() > 0.0f ? yaw.normalized() : Quaternion::identity();
}

// A look rotation along `direction`, or `fallback` when it has no horizontal part (a target
// at the navigator or straight above it), which has no defined look.
Quaternion LookOr(const Vector3& direction, const Quaternion& fallback) {
    if (direction.x * direction.x + direction.z * direction.z < 1e-10f) return fallback;
    return Quaternion::LookRotation(direction, Vector3::up());
}

}  // namespace

CameraFollowState::CameraFollowState(engine::SceneObject& rig, engine::SceneObject& navigator,
                                     engine::SceneObject* follow)
    : cameraTransform(rig), navigatorTransform(navigator), followTransform(follow) {
    SetEulerAngles();
}

void CameraFollowState::SetEulerAngles() {
    // Start from the pose the rig has now, so the first Execute continues from it.
    const engine::Transform& rig = cameraTransform->transform();
    calculatedPositionForFollow = rig.localPosition();
    applyedRotation = rig.localRotation();
    const Vector3 euler = rig.localEulerAngles();
    yAngleToApplyRotation = euler.y;
    float pitch = euler.x;
    if (pitch < -360.0f) pitch += 360.0f;
    if (pitch > 360.0f) pitch -= 360.0f;
    // Brings the pitch to a signed value for the free state's clamp to -20..55: 350 becomes -10
    // and is kept, where 350 itself would be cut to 55.
    if (pitch > 180.0f) pitch -= 360.0f;
    xAngleToApplyRotation = pitch;
}

float CameraFollowState::Step() {
    return engine::Time::fixedDeltaTime();
}

void CameraFollowState::OnRenderMove() {
    engine::SceneObject* rig = cameraTransform.get();
    if (!rig) return;
    // The position is derived from world positions but written as a local one, which agrees only
    // while the rig and navigator have no displaced parent.
    rig->transform().SetLocalPosition(calculatedPositionForFollow);
    rig->transform().SetLocalRotation(applyedRotation);
}

void CameraFollowState::RotateCamera(float deltax, float deltay) {
    // Added up rather than assigned, because several inputs may arrive before one physics step:
    // deltas of 4 and 2 turn the camera by 1.5 degrees.
    velocityYangle += deltaDecreaser * deltax;
    velicityXangle += deltaDecreaser * deltay;
}

float CameraFollowState::CorrectedByCollision() {
    engine::SceneObject* rig = cameraTransform.get();
    engine::SceneObject* navigator = navigatorTransform.get();
    collisionCorrect = distance;
    if (!rig || !navigator) return collisionCorrect;
    const Vector3 from = navigator->transform().position();
    // The rig still has its last pose here. The line runs one unit past it, so a wall just behind
    // is noticed early and is still crossed once the boom is short: a hit at 2 gives a boom of
    // 1.8255, and the next line reaches 2.8255. Without the extra unit the boom would spring out
    // and back.
    const Vector3 to = rig->transform().position() - rig->transform().forward();
    engine::RaycastHit hit;
    if (engine::Physics::Linecast(from, to, hit, collisionByteMask,
                                  engine::QueryTriggerInteraction::Ignore))
        collisionCorrect = Mathf::Clamp(hit.distance - kBoomSkin, 0.0f, distance);
    return collisionCorrect;
}

void CameraFollowState::FollowBehind(const Vector3& P, const Vector3& up, float smoothTime) {
    engine::SceneObject* navigator = navigatorTransform.get();
    if (!navigator) return;
    engine::Transform& nav = navigator->transform();
    // Needs applyedRotation already set for this step. The navigator takes only its yaw, so its
    // forward stays level for the angle test of the free state.
    nav.SetLocalRotation(YawOf(applyedRotation));
    nav.SetLocalPosition(
        Vector3::Lerp(nav.localPosition(), P + up * kNavigatorHeight, Step() * smoothTime));
    // Measured after the navigator has moved, so the boom fits the pivot that the next line uses.
    const float boom = CorrectedByCollision();
    calculatedPositionForFollow = nav.localPosition() + applyedRotation * Vector3(0, 0, -boom);
}

// --- free ---

CameraFreeState::CameraFreeState(engine::SceneObject& rig, engine::SceneObject& navigator,
                                 engine::SceneObject* follow)
    : CameraFollowState(rig, navigator, follow) {
    if (follow) {
        prevPos = follow->transform().position();
        prevHeight = prevPos.y;
    }
}

void CameraFreeState::RotateCamera(float deltax, float deltay) {
    CameraFollowState::RotateCamera(deltax, deltay);
    // penetration is the time since the last rotation input; setting it to zero gives control back
    // to the player and starts the slope count again.
    penetration = 0.0f;
    chetchik = 0;
}

void CameraFreeState::Execute(float smoothTime) {
    engine::SceneObject* follow = followTransform.get();
    engine::SceneObject* navigator = navigatorTransform.get();
    if (!follow || !navigator) {
        // Input is dropped while there is nothing to follow; otherwise it would pile up and swing
        // the camera on the first valid step.
        velocityYangle = velicityXangle = 0.0f;
        return;
    }
    const float step = Step();
    penetration += step;
    const Vector3 P = follow->transform().position();
    float& yaw = yAngleToApplyRotation;
    float& pitch = xAngleToApplyRotation;
    if (penetration > kHoldTime) {
        // Drift sideways only while the object moves more than about 0.03 units a step, so a
        // standing character can be viewed from any side.
        if ((P - prevPos).sqrMagnitude() > 0.001f) {
            const float A = Vector3::SignedAngle(follow->transform().forward(),
                                                 navigator->transform().forward(), Vector3::up());
            const float size = std::fabs(A);
            // An angle of 40 takes one degree off wantedY and -40 adds one, turning the camera
            // towards the object's back. Below 25 it is close enough; from 135 up the object is
            // coming towards the camera, which then does not swing round.
            if (size >= 25.0f && size < 135.0f) wantedY += A >= 25.0f ? -1.0f : 1.0f;
            yaw = Mathf::Lerp(yaw, wantedY, step);
        }
        prevPos = P;
        if (chetchik < kSlopeSteps) {
            // Ten height changes are summed before a tilt is chosen, which evens out small bumps.
            // A climb of 0.05 a step sums to 0.5, above 0.33, so wantedX becomes -20; the same
            // descent gives 40 and level ground 12. The choosing step leaves prevHeight alone, so
            // the next sample includes its height change.
            ++chetchik;
            predictionY += P.y - prevHeight;
            prevHeight = P.y;
        } else {
            wantedX = predictionY > 0.33f ? -20.0f : predictionY < -0.33f ? 40.0f : 12.0f;
            chetchik = 0;
            predictionY = 0.0f;
        }
        pitch = Mathf::Lerp(pitch, wantedX, step);
    } else {
        // Keep the drift's references current during the hold. Its last steps have no input, so
        // wantedY and wantedX equal the present angles and the drift starts without a jerk.
        prevPos = P;
        prevHeight = P.y;
        yaw += velocityYangle;
        wantedY = yaw;
        wantedX = pitch - velicityXangle;
        pitch = Mathf::Clamp(pitch - velicityXangle, minYAngle, maxYAngle);
    }
    applyedRotation = Quaternion::Euler(pitch, yaw, 0.0f);
    FollowBehind(P, follow->transform().up(), smoothTime);
    velocityYangle = velicityXangle = 0.0f;
}

// --- lock ---

CameraLockState::CameraLockState(engine::SceneObject& rig, engine::SceneObject& navigator,
                                 engine::SceneObject* follow, engine::SceneObject* target)
    : CameraFollowState(rig, navigator, follow), lockTarget_(target) {}

void CameraLockState::Execute(float smoothTime) {
    engine::SceneObject* follow = followTransform.get();
    engine::SceneObject* target = lockTarget_.get();
    engine::SceneObject* navigator = navigatorTransform.get();
    if (!follow || !target || !navigator) return;
    const Vector3 T = target->transform().position();
    const Vector3 N = navigator->transform().position();
    temporary = T - N - Vector3(0.0f, 0.5f, 0.0f);
    lerpedY = (T - N).sqrMagnitude();
    // lerpedY is a squared distance, and despite the names clampedMaximal is the lower bound and
    // clampedMinimal the upper. At 2 units (squared 4) the height may range from -0.48 to 0.14, at
    // 10 units from -1 to 1, so a near target cannot tip the camera steeply.
    clampedMaximal.y = Mathf::Max(lerpedY * -0.12f, -1.0f);
    clampedMinimal.y = Mathf::Min(0.035f * lerpedY, 1.0f);
    temporary = Vector3::Max(Vector3::Min(temporary, clampedMinimal), clampedMaximal);
    applyedRotation =
        Quaternion::Lerp(applyedRotation, LookOr(temporary, applyedRotation), Step() * smoothTime);
    FollowBehind(follow->transform().position(), follow->transform().up(), smoothTime);
}

// --- preview ---

CameraLookAtPoint::CameraLookAtPoint(engine::SceneObject& rig, engine::SceneObject& navigator,
                                     engine::SceneObject* follow)
    : CameraFollowState(rig, navigator, follow) {
    // Replaces the yaw read from the rig, so the preview opens from the same side wherever the
    // camera was.
    yAngleToApplyRotation = 165.0f;
}

void CameraLookAtPoint::Execute(float) {
    engine::SceneObject* follow = followTransform.get();
    engine::SceneObject* navigator = navigatorTransform.get();
    if (!follow || !navigator) {
        velocityYangle = velicityXangle = 0.0f;
        return;
    }
    yAngleToApplyRotation += velocityYangle;
    // SetDistance of the camera manager stores the value unchanged, so the exact comparison holds:
    // 0 is the close view, 1 unit away, and any other value the far one at 2.76.
    if (cameraStateDistance == 0.0f) {
        xAngleToApplyRotation = 7.8f;
        state = 1.0f;
    } else {
        xAngleToApplyRotation = 20.1f;
        state = 2.76f;
    }
    applyedRotation = Quaternion::Euler(xAngleToApplyRotation, yAngleToApplyRotation, 0.0f);
    engine::Transform& nav = navigator->transform();
    nav.SetLocalRotation(YawOf(applyedRotation));
    nav.SetLocalPosition(follow->transform().position() + Vector3(0.0f, 1.0f, 0.0f) +
                         follow->transform().forward() * 0.2f);
    calculatedPositionForFollow = nav.localPosition() + applyedRotation * Vector3(0, 0, -state);
    velocityYangle = velicityXangle = 0.0f;
}

// --- death ---

CameraDeathState::CameraDeathState(engine::SceneObject& rig, engine::SceneObject& navigator,
                                   engine::SceneObject* follow)
    : CameraFollowState(rig, navigator, follow) {
    // The camera moves from the end of the boom to the pivot itself; no step of this state moves
    // the navigator, so it stays there.
    calculatedPositionForFollow = navigator.transform().position();
}

void CameraDeathState::Execute(float) {
    engine::SceneObject* navigator = navigatorTransform.get();
    if (navigator) calculatedPositionForFollow = navigator->transform().localPosition();
    if (engine::SceneObject* follow = followTransform.get()) {
        const Vector3 look = follow->transform().position() - calculatedPositionForFollow;
        // Only Step() is used as the fraction, without smoothTime, so the view turns to the body
        // gradually.
        applyedRotation = Quaternion::Lerp(applyedRotation, LookOr(look, applyedRotation), Step());
    }
    yAngleToApplyRotation += velocityYangle;
    velocityYangle = velicityXangle = 0.0f;
}

}  // namespace tharnvale
