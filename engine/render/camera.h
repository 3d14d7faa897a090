#pragma once
// A render camera stand-in: a perspective view from its object's position and rotation,
// looking along its forward, over the whole screen (engine.platform() width and height).
// Nothing is drawn; it maps points between the world, the viewport (0..1 from bottom left)
// and the screen (pixels from bottom left), and Rendering tests visibility against the
// main camera. A point's z in viewport and screen space is its depth along the camera's
// forward in world units: negative behind the camera. The object's scale is ignored.
//
// Scene fields: "fieldOfView", "nearClipPlane", "farClipPlane", "clearFlags" ("Skybox" |
// "SolidColor" | "Depth" | "Nothing"), "backgroundColor", "cullingMask", "depth",
// "aspect" (0: the screen's).

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/frustum.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
void to_json(nlohmann::json& j, CameraClearFlags flags);
void from_json(const nlohmann::json& j, CameraClearFlags& flags);

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    int cullingMask = -1;  // bit per object layer; -1 sees every layer
    float depth = 0.0f;

    // The first enabled camera tagged "MainCamera" on an active object, or null.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    // Width over height: the screen's, unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect > 0.0f ? aspect : 0.0f; }
    void ResetAspect() { aspect_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;
    bool Sees(int layer) const {
        return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0;
    }

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Frustum frustum() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // View-space direction through a viewport point, at depth 1.
    Vector3 ViewDirection(float vx, float vy) const;

    float aspect_ = 0.0f;
    bool registered_ = false;
};

}  // namespace engine
