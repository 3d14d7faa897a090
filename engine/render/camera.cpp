/*
 * Converts points between world, viewport and screen space, builds the view and projection
 * matrices, and enters the camera in the Rendering system between Awake and OnDestroy. Viewport
 * coordinates run from 0 to 1 across the image, and screen coordinates are those times the
 * platform's pixel size; in both, z is the depth along the camera's forward axis in world units.
 * The screen conversions go through the viewport ones, which share the field of view and aspect().
 */
#include "engine/render/camera.h"

#include <string_view>
#include <utility>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/render/rendering.h"

namespace engine {

ENGINE_COMPONENT(Camera);

namespace {

// Used for both writing and reading, so a mode missing here could neither be saved by name nor
// loaded.
constexpr std::pair<std::string_view, CameraClearFlags> kClearFlags[] = {
    {"Skybox", CameraClearFlags::Skybox},
    {"SolidColor", CameraClearFlags::SolidColor},
    {"Depth", CameraClearFlags::Depth},
    {"Nothing", CameraClearFlags::Nothing}};

// Points exactly in the camera plane have no projection; nudge them just in front.
float SafeDepth(float z) {
    // The sign is kept, so a point just behind the plane stays behind: -1e-9 becomes -1e-7, and
    // exactly 0 becomes 1e-7.
    constexpr float kTiny = 1e-7f;
    return Mathf::Abs(z) < kTiny ? (z < 0.0f ? -kTiny : kTiny) : z;
}

}  // namespace

void to_json(nlohmann::json& j, CameraClearFlags flags) {
    for (const auto& [name, value] : kClearFlags)
        if (value == flags) j = std::string(name);
}

void from_json(const nlohmann::json& j, CameraClearFlags& flags) {
    if (j.is_string())
        for (const auto& [name, value] : kClearFlags)
            if (j.get<std::string>() == name) {
                flags = value;
                return;
            }
    throw nlohmann::json::type_error::create(
        302, "expected a clear mode: \"Skybox\", \"SolidColor\", \"Depth\" or \"Nothing\"", &j);
}

// Gives null, not an error, when there is no current engine or it has no Rendering system.
Camera* Camera::main() {
    Engine* engine = Engine::CurrentOrNull();
    Rendering* rendering = engine ? engine->FindSystem<Rendering>() : nullptr;
    return rendering ? rendering->mainCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    Engine* engine = Engine::CurrentOrNull();
    Rendering* rendering = engine ? engine->FindSystem<Rendering>() : nullptr;
    return rendering ? rendering->enabledCameras() : std::vector<Camera*>{};
}

int Camera::pixelWidth() const {
    return gameObject().engine().platform().width;
}

int Camera::pixelHeight() const {
    return gameObject().engine().platform().height;
}

float Camera::aspect() const {
    // A positive stored aspect wins; otherwise the window decides, so 1920 x 1080 gives about
    // 1.78. A window without height gives 1 to avoid dividing by zero.
    if (aspect_ > 0.0f) return aspect_;
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

// The inverse of the camera's pose: the translation applies first, then the inverse rotation. The
// object's scale is left out, so it does not distort the view.
Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::Rotate(Quaternion::Inverse(transform().rotation())) *
           Matrix4x4::Translate(-transform().position());
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Frustum Camera::frustum() const {
    return Frustum::FromMatrix(projectionMatrix() * worldToCameraMatrix());
}

// Camera-space direction with z fixed at 1, deliberately not unit length: multiplied by a depth it
// lands exactly on the plane at that depth. The field of view is vertical; with 90 degrees and
// aspect 2, the corner (1, 1) gives (2, 1, 1).
Vector3 Camera::ViewDirection(float vx, float vy) const {
    const float tanHalf = Mathf::Tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    return {(vx * 2.0f - 1.0f) * tanHalf * aspect(), (vy * 2.0f - 1.0f) * tanHalf, 1.0f};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 v =
        Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    const float tanHalf = Mathf::Tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    const float z = SafeDepth(v.z);
    // With a field of view of 90 degrees and aspect 1, the camera-space point (1, 0, 2) gives
    // (0.75, 0.5, 2). Only the divisor uses the nudged depth; the returned z is the true one,
    // negative behind the camera, where x and y come out mirrored.
    return {v.x / (z * tanHalf * aspect()) * 0.5f + 0.5f, v.y / (z * tanHalf) * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // Undoes WorldToViewportPoint by scaling the direction with the depth in z; a z of 0 gives the
    // camera's own position whatever x and y are.
    const Vector3 view = ViewDirection(viewport.x, viewport.y) * viewport.z;
    return transform().position() + transform().rotation() * view;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return {screen.x / static_cast<float>(pixelWidth()),
            screen.y / static_cast<float>(pixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return {viewport.x * static_cast<float>(pixelWidth()),
            viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 direction = transform().rotation() * ViewDirection(viewport.x, viewport.y);
    // Since the direction has depth 1, this product puts the origin on the near plane, also for
    // rays towards the corners. The viewport's z is ignored.
    return Ray(transform().position() + direction * nearClipPlane, direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::VisitFields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("cullingMask", cullingMask);
    v("depth", depth);
    // Visits the stored override, not the result of aspect(), so a ratio taken from the window is
    // not saved as a fixed one.
    v("aspect", aspect_);
}

void Camera::Awake() {
    gameObject().engine().System<Rendering>().Register(*this);
    registered_ = true;
}

void Camera::OnDestroy() {
    // A camera that never ran Awake has nothing to undo, and clearing the flag makes a second call
    // harmless.
    if (!registered_) return;
    registered_ = false;
    // Looked up with FindSystem and tested, so a missing Rendering system is tolerated here.
    if (auto* rendering = gameObject().engine().FindSystem<Rendering>())
        rendering->Unregister(*this);
}

}  // namespace engine
