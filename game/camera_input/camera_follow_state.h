#pragma once
// The camera's behaviours. Each physics step the processor asks its current state for a
// pose (Execute) and writes it to the rig (OnRenderMove). Every state starts from the rig's
// current pose, so changing state never jumps the camera.
//
//   CameraFreeState    orbit the followed object; turned by rotation input, held for 1.4 s
//                      after it, then drifting behind the object and tilting with the slope
//   CameraLockState    look from behind the followed object at the lock target
//   CameraLookAtPoint  the character preview of the lobby and the creation screen
//   CameraDeathState   stay where the navigator stopped and watch the falling body
//
// The rig, the navigator and the followed object are held, not owned: a state whose
// followed object (or target) is gone keeps the last pose and reads input as nothing.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace tharnvale {

class CameraFollowState {
public:
    static constexpr float minYAngle = -20.0f;
    static constexpr float maxYAngle = 55.0f;
    // Physics layers 17 and 19: the level geometry that shortens the boom.
    static constexpr int collisionByteMask = 0xa0000;
    static constexpr float deltaDecreaser = 0.25f;
    static constexpr float kNavigatorHeight = 1.65f;
    static constexpr float kBoomSkin = 0.1745f;

    CameraFollowState(engine::SceneObject& rig, engine::SceneObject& navigator,
                      engine::SceneObject* follow);
    virtual ~CameraFollowState() = default;
    CameraFollowState(const CameraFollowState&) = delete;
    CameraFollowState& operator=(const CameraFollowState&) = delete;

    virtual void Execute(float smoothTime) = 0;
    virtual void OnRenderMove();
    virtual void RotateCamera(float deltax, float deltay);
    virtual const char* StateName() const = 0;

    float cameraStateDistance = 1.0f;
    float distance = 3.5f;

    engine::Quaternion applyedRotation;
    engine::Vector3 calculatedPositionForFollow;
    float collisionCorrect = 3.5f;
    float velocityYangle = 0.0f;
    float velicityXangle = 0.0f;
    float yAngleToApplyRotation = 0.0f;
    float xAngleToApplyRotation = 0.0f;

protected:
    static float Step();
    // Navigator yaw, navigator follow and the boom, behind the followed point P.
    void FollowBehind(const engine::Vector3& P, const engine::Vector3& up, float smoothTime);
    float CorrectedByCollision();

    engine::Ref<engine::SceneObject> cameraTransform;
    engine::Ref<engine::SceneObject> navigatorTransform;
    engine::Ref<engine::SceneObject> followTransform;

private:
    void SetEulerAngles();
};

class CameraFreeState final : public CameraFollowState {
public:
    static constexpr float kHoldTime = 1.4f;
    static constexpr int kSlopeSteps = 10;

    CameraFreeState(engine::SceneObject& rig, engine::SceneObject& navigator,
                    engine::SceneObject* follow);
    void Execute(float smoothTime) override;
    void RotateCamera(float deltax, float deltay) override;
    const char* StateName() const override { return "CameraFreeState"; }

    float predictionY = 0.0f;
    float prevHeight = 0.0f;
    engine::Vector3 prevPos;
    float penetration = 0.0f;
    int chetchik = 0;
    float wantedX = 0.0f;
    float wantedY = 0.0f;
};

class CameraLockState final : public CameraFollowState {
public:
    CameraLockState(engine::SceneObject& rig, engine::SceneObject& navigator,
                    engine::SceneObject* follow, engine::SceneObject* target);
    void Execute(float smoothTime) override;
    void RotateCamera(float, float) override {}
    const char* StateName() const override { return "CameraLockState"; }
    engine::SceneObject* lockTarget() const { return lockTarget_.get(); }

    engine::Vector3 temporary;
    engine::Vector3 clampedMinimal{3.5f, 0.0f, 3.5f};
    engine::Vector3 clampedMaximal{-3.5f, 0.0f, -3.5f};
    float lerpedY = 0.0f;

private:
    engine::Ref<engine::SceneObject> lockTarget_;
};

class CameraLookAtPoint final : public CameraFollowState {
public:
    CameraLookAtPoint(engine::SceneObject& rig, engine::SceneObject& navigator,
                      engine::SceneObject* follow);
    void Execute(float smoothTime) override;
    const char* StateName() const override { return "CameraLookAtPoint"; }

    float state = 2.76f;
};

class CameraDeathState final : public CameraFollowState {
public:
    CameraDeathState(engine::SceneObject& rig, engine::SceneObject& navigator,
                     engine::SceneObject* follow);
    void Execute(float smoothTime) override;
    const char* StateName() const override { return "CameraDeathState"; }
};

}  // namespace tharnvale
