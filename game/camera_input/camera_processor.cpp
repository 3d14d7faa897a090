/*
 * Runs the camera rig: it builds the navigator, the audio listener, the lock-on wedge and a child
 * object with the render camera, and owns the one follow state that moves the rig. Game-state
 * operations rebuild and configure the render camera, then report ready. Trigger events of the
 * wedge feed the target handler, from which the lock input picks a target. FixedUpdate ties these
 * together, checking the lock first and then letting the state compute and write its pose.
 * OnLockTarget, targetLocked_ and the kind of state must change together, so state changes go
 * through the methods here.
 */
#include "game/camera_input/camera_processor.h"

#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/tweens.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale {

using engine::Vector3;

namespace {

// The lock-on wedge in rig space: a small near face 1 to 3 ahead, widening to 28 wide at 20
// ahead, from 2 below to 12 above the rig.
const std::vector<Vector3>& LockOnVertices() {
    static const std::vector<Vector3> vertices = {{-2.5f, -2.0f, 3.0f},   {2.5f, -2.0f, 3.0f},
                                                  {2.5f, 2.0f, 1.0f},     {-2.5f, 2.0f, 1.0f},
                                                  {-14.0f, 12.0f, 20.0f}, {14.0f, 12.0f, 20.0f},
                                                  {14.0f, -2.0f, 20.0f},  {-14.0f, -2.0f, 20.0f}};
    return vertices;
}

const std::vector<int>& LockOnTriangles() {
    // Two triangles for each of the six faces, as indices into LockOnVertices; reordering the
    // corners there breaks this table.
    static const std::vector<int> triangles = {0, 2, 1, 0, 3, 2, 2, 3, 4, 2, 4, 5,
                                               1, 2, 5, 1, 5, 6, 0, 7, 4, 0, 4, 3,
                                               5, 4, 7, 5, 7, 6, 0, 6, 7, 0, 1, 6};
    return triangles;
}

}  // namespace

// A handler without a rig stands in until InternalInit, so trigger events and Disable can use
// handler_ without a null test.
CameraProccesor::CameraProccesor() : handler_(std::make_unique<PossibleTargetsHandler>(nullptr)) {
    configs[1] = CameraConfig{
        engine::CameraClearFlags::Skybox, {0.0f, 0.0f, 0.0f, 1.0f}, 45.0f, 120.0f, 0.0f};
}

CameraProccesor::~CameraProccesor() = default;

std::span<const CameraProccesor::Row> CameraProccesor::StateOperations() {
    static constexpr Row rows[] = {
        {"EnterGameState", &CameraProccesor::EnterGameState},
        {"LoginState", &CameraProccesor::LoginState},
        {"CharacterCreationState", &CameraProccesor::CharacterCreationState},
        {"LobbyState", &CameraProccesor::LobbyState},
        {"OpenWorldState", &CameraProccesor::OpenWorldState},
        {"NexusState", &CameraProccesor::NexusState},
        {"SingleArenaState", &CameraProccesor::SingleArenaState},
        {"ArenaOneXOneState", &CameraProccesor::ArenaOneXOneState},
        {"DisconnectState", &CameraProccesor::DisconnectState},
        {"Dispose", &CameraProccesor::Dispose},
    };
    return rows;
}

void CameraProccesor::Report() {
    // Called last in an operation, since the task list may move on within this call.
    if (const engine::Action<>& ready = ReadyAction()) ready();
}

engine::Transform* CameraProccesor::GetMainCameraTransform() const {
    engine::SceneObject* o = camTransform.get();
    return o ? &o->transform() : nullptr;
}

engine::Transform* CameraProccesor::NavigatorTransform() const {
    engine::SceneObject* o = navigator_.get();
    return o ? &o->transform() : nullptr;
}

engine::Transform* CameraProccesor::followTarget() const {
    engine::SceneObject* o = targetForFollow_.get();
    return o ? &o->transform() : nullptr;
}

engine::SceneObject* CameraProccesor::lockTarget() const {
    // Both the flag and the state type must agree; the result is also null once the target object
    // is gone.
    if (!targetLocked_) return nullptr;
    const auto* lock = dynamic_cast<const CameraLockState*>(_cameraState.get());
    return lock ? lock->lockTarget() : nullptr;
}

std::string CameraProccesor::stateName() const {
    return _cameraState ? _cameraState->StateName() : "none";
}

// --- building ---

void CameraProccesor::EnterGameState() {
    if (!inited_) {
        InternalInit();
        inited_ = true;
    }
    Report();
}

void CameraProccesor::InternalInit() {
    // May run more than once, because SetState and SetTargetForFollow call it without setting
    // inited_. The navigator, wedge and listener are therefore made only when absent, while the
    // render camera, handler and state start afresh.
    engine::Engine& engine = gameObject().engine();
    if (!navigator_) {
        engine::SceneObject& navigator = engine.CreateObject(kNavigatorName);
        // The navigator is a separate object, not a child of the rig, and has to outlive scene
        // loads because the states keep using it.
        navigator.SetPersistent(true);
        navigator_ = navigator;
    }
    transform().SetLocalScale(Vector3::one());
    gameObject().SetLayer(kRigLayer);
    // The last argument means ignore, so the rig's layer is left touching the lock colliders'
    // layer alone and the wedge reports nothing else.
    for (int layer = 0; layer < 32; ++layer)
        engine::Physics::IgnoreLayerCollision(kRigLayer, layer, layer != kLockColliderLayer);
    ClearCamera();
    if (!GetComponent<engine::MeshCollider>()) {
        auto* wedge = gameObject().AddComponent<engine::MeshCollider>();
        wedge->SetConvex(true);
        wedge->SetIsTrigger(true);
        wedge->SetMesh(LockOnVertices(), LockOnTriangles());
    }
    if (!listenerTransform) {
        engine::SceneObject& listener = engine.CreateObject(kListenerName);
        listener.SetPersistent(true);
        listener.AddComponent<engine::AudioListener>();
        listenerTransform = listener;
    }
    NewHandler();
    OnLockTarget.Raise(nullptr);
    _cameraState.reset();
    targetLocked_ = false;
    // The camera stays dark until an operation or SetDistance turns it on.
    SetRenderCameraOn(false);
}

void CameraProccesor::NewHandler() {
    // Take the callback off the old handler before replacing it. The new one gets SetFreeState, so
    // a lock it cancels returns to the free camera.
    handler_->ClearCancelTarget();
    handler_ = std::make_unique<PossibleTargetsHandler>(&gameObject());
    handler_->AddCancelTarget(engine::Bind(this, &CameraProccesor::SetFreeState));
}

void CameraProccesor::ClearCamera() {
    // The old child goes first, so there are never two objects tagged MainCamera.
    DestoryCam();
    engine::SceneObject& child = gameObject().engine().CreateObject("camTransform", &transform());
    child.transform().SetPositionAndRotation(transform().position(), transform().rotation());
    child.SetTag("MainCamera");
    auto* camera = child.AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->nearClipPlane = 0.01f;
    camera->depth = -1.0f;
    const int ui = gameObject().engine().layers().NameToLayer("UI");
    // NameToLayer may give a negative number, which must not be used as a shift. With UI on layer
    // 5 this removes bit value 32.
    if (ui >= 0) camera->cullingMask &= ~(1 << ui);
    camTransform = child;
    camera_ = camera;
    // Must follow the assignment of camera_, without which SetCameraConfig only remembers the
    // number.
    SetCameraConfig(lastconfig_);
}

void CameraProccesor::DestoryCam() {
    // The shake moves the child's transform, so it is stopped before that object is destroyed.
    tweener_.Kill();
    tweener_ = {};
    if (engine::SceneObject* old = camTransform.get()) gameObject().engine().DestroyImmediate(old);
    camTransform.reset();
    camera_.reset();
}

void CameraProccesor::OnDestroy() {
    tweener_.Kill();
    engine::Engine& engine = gameObject().engine();
    // Persistent objects outside the rig's hierarchy would otherwise stay behind when the rig is
    // destroyed.
    if (engine::SceneObject* o = navigator_.get()) engine.Destroy(o);
    if (engine::SceneObject* o = listenerTransform.get()) engine.Destroy(o);
}

// --- game-state operations ---

void CameraProccesor::WorldSetUp(bool report) {
    // Comes first because it replaces the camera component that the next two calls configure and
    // switch on.
    ReApplyConfig();
    SetCameraConfig(0);
    SetRenderCameraOn(true);
    Singleton<InputWrapper>::Current().LockTarget =
        engine::Bind(this, &CameraProccesor::TryTargetLock);
    if (report) Report();
}

void CameraProccesor::NexusState() {
    ReApplyConfig();
    SetCameraConfig(0);
    // The one difference from WorldSetUp: the additive distance that the configuration has just
    // put into the offset is removed again.
    SetCameraOffset(0.0f, 0.0f, 0.0f);
    SetRenderCameraOn(true);
    Singleton<InputWrapper>::Current().LockTarget =
        engine::Bind(this, &CameraProccesor::TryTargetLock);
    Report();
}

void CameraProccesor::OpenWorldState() {
    WorldSetUp(true);
}

void CameraProccesor::SingleArenaState() {
    WorldSetUp(true);
}

void CameraProccesor::FakeStarterState() {
    // Not in the operation table, so no task list is waiting and the ready action is left alone.
    WorldSetUp(false);
}

void CameraProccesor::DisconnectState() {
    // The disconnect state runs no task list: nothing waits for a report.
    SetRenderCameraOn(false);
}

void CameraProccesor::LobbyState() {
    ReApplyConfig();
    SetCameraConfig(1);
    targetForFollow_.reset();
    // Has to come after SetCameraConfig, which overwrites the offset. Moving the camera 0.55 to
    // its left shows the model right of centre.
    SetCameraOffset(-0.55f, 0.15f, 0.0f);
    Report();
}

void CameraProccesor::CharacterCreationState() {
    ReApplyConfig();
    SetCameraConfig(1);
    SetCameraOffset(-0.7f, 0.15f, 0.0f);
    Report();
}

void CameraProccesor::Dispose() {
    // Only the render camera is destroyed; the navigator, listener and state remain, and the next
    // ReApplyConfig builds a new child.
    DestoryCam();
    Disable();
    Report();
}

// --- states ---

template <class State, class... Extra>
void CameraProccesor::SetState(Extra&&... extra) {
    // InternalInit clears targetLocked_ and raises a null target, so callers set the flag after
    // SetState, not before.
    if (!navigator_) InternalInit();
    // The new state's constructor reads the rig's present pose, which is how one state takes over
    // from another.
    _cameraState = std::make_unique<State>(gameObject(), *navigator_, targetForFollow_.get(),
                                           std::forward<Extra>(extra)...);
}

void CameraProccesor::SetTargetForFollow(engine::Transform* target, bool clearList) {
    if (!navigator_) InternalInit();
    // Null is raised several times on this path, so listeners must accept repeats.
    OnLockTarget.Raise(nullptr);
    targetLocked_ = false;
    targetForFollow_ = target ? &target->gameObject() : nullptr;
    if (clearList) NewHandler();
    OnLockTarget.Raise(nullptr);
    _cameraState.reset();
    targetLocked_ = false;
    // FollowBehind only eases the navigator along, so without this jump the camera would glide
    // over from the previous target. The 1.65 matches kNavigatorHeight.
    if (target) navigator_->transform().SetPosition(target->position() + target->up() * 1.65f);
    SetFreeState();
}

void CameraProccesor::SetFreeState() {
    OnLockTarget.Raise(nullptr);
    SetState<CameraFreeState>();
    targetLocked_ = false;
}

void CameraProccesor::SetPreview(engine::Transform* target) {
    Enable();
    // Remembered before SetState, which may clear the flag; listeners hear of a lost lock only if
    // there was one.
    const bool wasLocked = targetLocked_;
    targetForFollow_ = target ? &target->gameObject() : nullptr;
    SetState<CameraLookAtPoint>();
    targetLocked_ = false;
    if (wasLocked) OnLockTarget.Raise(nullptr);
}

void CameraProccesor::DeathCamera(engine::Transform* target) {
    Enable();
    const bool wasLocked = targetLocked_;
    targetForFollow_ = target ? &target->gameObject() : nullptr;
    // The navigator is not moved to the target, so the body is watched from where the pivot last
    // was.
    SetState<CameraDeathState>();
    targetLocked_ = false;
    if (wasLocked) OnLockTarget.Raise(nullptr);
}

void CameraProccesor::RemoveState() {
    OnLockTarget.Raise(nullptr);
    // With no state the rig keeps its pose, and SetDistance and rotation input are ignored.
    _cameraState.reset();
    targetLocked_ = false;
}

void CameraProccesor::SetLockState(engine::SceneObject* target) {
    SetState<CameraLockState>(target);
    OnLockTarget.Raise(target);
    targetLocked_ = true;
}

// --- lock-on ---

void CameraProccesor::TryTargetLock() {
    // One input serves as a toggle, since the world states bind this method to LockTarget.
    if (targetLocked_)
        SetFreeState();
    else
        SetTargetLocked();
}

void CameraProccesor::SetTargetLocked() {
    // When the handler offers no target, the current state and flag stay as they are.
    if (!handler_->GetPossibleNearestTarget()) return;
    if (engine::SceneObject* nearest = handler_->GetNearestTarget()) SetLockState(nearest);
}

void CameraProccesor::RemovePotetialTarget(engine::SceneObject* target) {
    handler_->RemovePotetialTarget(target);
}

void CameraProccesor::OnTriggerEnter(engine::Collider& other) {
    handler_->OnEnter(other);
}

void CameraProccesor::OnTriggerExit(engine::Collider& other) {
    handler_->OnExit(other);
}

// --- each physics step ---

void CameraProccesor::FixedUpdate() {
    if (!_enabled) return;
    // Taken before the state writes its pose, so the listener trails the rig by one step.
    if (engine::SceneObject* listener = listenerTransform.get())
        listener->transform().SetPosition(transform().position());
    // Both checks come before Execute: cancelling a lock calls SetFreeState, which replaces
    // _cameraState, and that must not happen while the old state is running.
    handler_->Prune();
    if (targetLocked_) handler_->CheckValidate();
    if (_cameraState) {
        _cameraState->Execute(kSmoothTime);
        _cameraState->OnRenderMove();
    }
}

// --- the render camera ---

void CameraProccesor::SetRenderCameraOn(bool on) {
    if (engine::Camera* camera = camera_.get()) camera->SetEnabled(on);
}

void CameraProccesor::SetDistance(float d) {
    if (!_cameraState) return;
    // Only 0 and 1 have an offset of their own; another value keeps the present offset but still
    // reaches the state. It is stored in that state object, so the next state starts at its
    // default of 1.
    if (d == 0.0f)
        SetCameraOffset(-0.2f, 0.76f, 0.0f);
    else if (d == 1.0f)
        SetCameraOffset(-0.7f, 0.15f, 0.0f);
    cameraDistance_ = d;
    _cameraState->cameraStateDistance = d;
    SetRenderCameraOn(true);
}

void CameraProccesor::SetDeltaForRotation(float deltaX, float deltaY) {
    if (_cameraState) _cameraState->RotateCamera(deltaX, deltaY);
}

void CameraProccesor::ShakeCamera(float duration, float strength) {
    // Finish a running shake first, so the new one does not start from a displaced camera. The
    // child is shaken, not the rig, whose pose is rewritten each physics step.
    if (tweener_.IsPlaying()) tweener_.Complete();
    engine::SceneObject* child = camTransform.get();
    if (!child) return;
    tweener_ = gameObject().engine().System<engine::Tweens>().ShakePosition(
        child->transform(), duration, strength, 10, 90.0f, true);
}

void CameraProccesor::Enable() {
    _enabled = true;
    gameObject().SetActive(true);
}

void CameraProccesor::Disable() {
    _enabled = false;
    // The wedge leaves the physics world with the rig and reports again what it holds when
    // it comes back, so the old entries would be listed twice; the lock itself stays.
    handler_->ForgetCandidates();
    gameObject().SetActive(false);
}

void CameraProccesor::SetMainDefault() {
    engine::SceneObject* child = camTransform.get();
    if (!child) return;
    child->transform().SetParent(&transform());
    // Uses the rig's world pose, so an earlier camera offset is lost as well.
    child->transform().SetPositionAndRotation(transform().position(), transform().rotation());
}

void CameraProccesor::ReApplyConfig() {
    ++reapplied_;
    // The rebuilt camera gets the last configuration again, but an offset set separately has to be
    // set anew.
    ClearCamera();
}

void CameraProccesor::SetCameraConfig(int n) {
    if (n < 0 || n > 1) return;
    // Kept even when there is no camera, so the next ClearCamera applies it; a number outside 0
    // and 1 leaves the last choice.
    lastconfig_ = n;
    engine::Camera* camera = camera_.get();
    if (!camera) return;
    const CameraConfig& c = configs[n];
    camera->clearFlags = c.ClearFlags;
    camera->backgroundColor = c.backGroundColor;
    camera->fieldOfView = c.fieldOfView;
    camera->farClipPlane = c.farClipPlane;
    SetCameraOffset(0.0f, 0.0f, c.additiveDistance);
}

void CameraProccesor::SetCameraOffset(float x, float y, float z) {
    if (engine::SceneObject* child = camTransform.get())
        child->transform().SetLocalPosition(Vector3(x, y, z));
}

ENGINE_COMPONENT(CameraProccesor);

}  // namespace tharnvale
