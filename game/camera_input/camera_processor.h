// file camera_processor.h, class `CameraProccesor`
#pragma once
// The one third-person camera. The processor's own object is the rig (physics layer 15,
// carrying the lock-on wedge as a convex trigger); its child "camTransform" carries the
// render camera, tagged as the main camera; the navigator, a root object kept across scene
// loads, follows the followed object 1.65 above it and carries the camera's yaw, so its
// forward and right are the directions of the player's stick; the audio listener follows
// the rig. Each physics step, while enabled, the current state (camera_follow_state.h)
// computes the rig's pose, after the lock-on validation (possible_targets_handler.h).
//
// Step order within a physics step: the HUD's controls, then the entity manager and the
// characters, then this camera (its ExecutionOrder is the highest of the three), so the
// rig follows where the characters stand this step.
//
// The wedge meets only the lock colliders' own layer (kLockColliderLayer): the rig's layer
// ignores every other one in the layer collision matrix. The lock colliders sit on a layer
// apart from the bodies' layer 2, so no character's capsule, the player's own included,
// becomes a candidate.
//
// As an executor of the game states' task lists, every operation but DisconnectState and
// FakeStarterState reports ready within the call; the one-against-one arena's included,
// which has nothing to set up but must report, or that state's pass never completes.
//
// What is held but not owned (the followed object, the lock target, the candidates, the
// render camera after Dispose) reads as none once gone; a running shake dies with its
// render camera.

#include <memory>
#include <span>
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_handle.h"
#include "game/base/singleton.h"
#include "game/base/state_task_executor.h"
#include "game/camera_input/camera_follow_state.h"
#include "game/camera_input/possible_targets_handler.h"

namespace engine {
class Collider;
}

namespace tharnvale {

struct CameraConfig {
    engine::CameraClearFlags ClearFlags = engine::CameraClearFlags::Skybox;
    engine::Color backGroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    float fieldOfView = 43.0f;
    float farClipPlane = 12000.0f;
    float additiveDistance = 0.6f;
};

class CameraProccesor final : public Singleton<CameraProccesor>,
                              public StateTaskExecutor<CameraProccesor> {
public:
    static constexpr int kRigLayer = 15;
    static constexpr int kLockColliderLayer = 14;
    static constexpr float kSmoothTime = 3.0f;
    static constexpr const char* kNavigatorName = "<CameraProccesor.Navigator>";
    static constexpr const char* kListenerName = "<CameraProccesor.AudioListener>";

    CameraProccesor();
    ~CameraProccesor() override;

    static std::span<const Row> StateOperations();
    int ExecutionOrder() const override { return 1000; }

    // The render camera of the newest camTransform; null after Dispose or before the rig.
    static engine::Camera* Camera() { return camera_.get(); }
    engine::Camera* GetMainCamera() const { return camera_.get(); }
    engine::Transform* GetMainCameraTransform() const;
    engine::Transform& CameraTransform() { return transform(); }
    engine::Transform* NavigatorTransform() const;
    bool ENABLED() const { return _enabled; }
    bool Enabled() const { return _enabled; }
    float RotationYEulAngle() const { return transform().localRotation().y; }

    // Raised with the new target when a lock starts and with null when it ends.
    engine::Event<engine::SceneObject*> OnLockTarget;

    // Game-state operations.
    void EnterGameState();
    void LoginState() { Report(); }
    void NexusState();
    void OpenWorldState();
    void SingleArenaState();
    void ArenaOneXOneState() { Report(); }
    void DisconnectState();
    void LobbyState();
    void CharacterCreationState();
    void Dispose();
    void FakeStarterState();

    void SetTargetForFollow(engine::Transform* target, bool clearList);
    void SetFreeState();
    void SetPreview(engine::Transform* target);
    void DeathCamera(engine::Transform* target);
    void SetDistance(float d);
    void SetDeltaForRotation(float deltaX, float deltaY);
    void ShakeCamera(float duration, float strength);
    void Enable();
    void Disable();
    void SetMainDefault();
    void ReApplyConfig();
    void SetCameraConfig(int n);
    void SetCameraOffset(float x, float y, float z);
    void SetCameraOffset(float offset) { SetCameraOffset(0.0f, 0.0f, offset); }
    void RemoveState();

    // Lock-on.
    void TryTargetLock();
    void RemovePotetialTarget(engine::SceneObject* target);
    void SetLockState(engine::SceneObject* target);
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // For checks and the HUD.
    CameraFollowState* cameraState() const { return _cameraState.get(); }
    std::string stateName() const;
    bool targetLocked() const { return targetLocked_; }
    engine::SceneObject* lockTarget() const;
    engine::SceneObject* targetForFollow() const { return targetForFollow_.get(); }
    engine::Transform* followTarget() const;
    PossibleTargetsHandler& possibleTargetsHandler() { return *handler_; }
    bool inited() const { return inited_; }
    int lastconfig() const { return lastconfig_; }
    float cameraDistance() const { return cameraDistance_; }
    int reappliedCount() const { return reapplied_; }
    const engine::TweenHandle& tweener() const { return tweener_; }
    void SetRenderCameraOn(bool on);

protected:
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<engine::Camera> camera_;

    void InternalInit();
    void ClearCamera();
    void DestoryCam();
    void SetTargetLocked();
    void NewHandler();
    void WorldSetUp(bool report);
    void Report();
    template <class State, class... Extra>
    void SetState(Extra&&... extra);

    bool inited_ = false;
    bool _enabled = true;
    bool targetLocked_ = false;
    float cameraDistance_ = 0.0f;
    int lastconfig_ = 0;
    int reapplied_ = 0;
    CameraConfig configs[2];
    std::unique_ptr<CameraFollowState> _cameraState;
    std::unique_ptr<PossibleTargetsHandler> handler_;
    engine::Ref<engine::SceneObject> targetForFollow_;
    engine::Ref<engine::SceneObject> navigator_;
    engine::Ref<engine::SceneObject> listenerTransform;
    engine::Ref<engine::SceneObject> camTransform;
    engine::TweenHandle tweener_;
};

}  // namespace tharnvale
