#pragma once
// The render stand-in of an engine: its cameras and renderers, the shared materials read
// from assets/materials/, and once a frame (the render phase) the visibility of every
// renderer against the main camera. A renderer is visible when it is enabled on an active
// object, its layer is in the camera's culling mask and its world bounds meet the camera's
// view volume (or ForceVisibility says so). Changes are reported to the components of the
// renderer's object that are enabled: OnBecameVisible, OnBecameInvisible.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/material.h"

namespace engine {

class Camera;
class Renderer;

class Rendering : public EngineSystem {
public:
    explicit Rendering(Engine& engine) : engine_(engine) {}

    // assets/materials/<name>.json, read once and shared; null and a logged error when it
    // is missing or malformed.
    std::shared_ptr<Material> SharedMaterial(std::string_view name);
    std::shared_ptr<Material> LoadMaterial(std::string_view name, std::string* error);

    Camera* mainCamera() const;
    // Every registered renderer, in creation order (what a window back end draws).
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    std::vector<Camera*> enabledCameras() const;

    void Render() override;
    // Runs the visibility pass now (tests that do not run a whole frame).
    void UpdateVisibility();

    void Register(Renderer& renderer);
    void Unregister(Renderer& renderer);
    void Register(Camera& camera);
    void Unregister(Camera& camera);

private:
    Engine& engine_;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
    std::vector<Renderer*> renderers_;  // creation order; null while removed mid-pass
    std::vector<Camera*> cameras_;
    bool passing_ = false;
    bool holes_ = false;
};

}  // namespace engine
