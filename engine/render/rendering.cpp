/*
 * Loads and caches shared materials, keeps the lists of cameras and renderers, and decides at
 * Render which renderers the main camera sees. The visibility pass compares a renderer's new state
 * with its stored one and calls the object's components only on a change. Those handlers may
 * create or destroy renderers, so during a pass additions go to the end of the list and removals
 * leave a null that is erased afterwards.
 */
#include "engine/render/rendering.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

void Notify(SceneObject& object, bool visible) {
    const std::shared_ptr<LifeFlag> life = object.life();
    const auto& components = object.components();
    // By index: a handler may add components to the object.
    for (size_t i = 0; i < components.size() && life->alive; ++i) {
        Component* c = components[i].get();
        // Checked per component, so a renderer that turned invisible by being disabled is not told
        // itself, and an inactive object tells nobody.
        if (!c->isActiveAndEnabled()) continue;
        if (visible)
            c->OnBecameVisible();
        else
            c->OnBecameInvisible();
    }
}

}  // namespace

std::shared_ptr<Material> Rendering::SharedMaterial(std::string_view name) {
    std::string error;
    auto material = LoadMaterial(name, &error);
    if (!material) Log::Error(error);
    return material;
}

std::shared_ptr<Material> Rendering::LoadMaterial(std::string_view name, std::string* error) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    const std::string rel = "materials/" + std::string(name) + ".json";
    auto json = engine_.assets().ReadJson(rel, error);
    // Failures are not cached, so the next request tries the file again.
    if (!json) return nullptr;
    std::string what;
    auto material = ParseMaterial(*json, std::string(name), &what);
    if (!material) {
        if (error) *error = rel + ": " + what;
        return nullptr;
    }
    auto shared = std::make_shared<Material>(std::move(*material));
    materials_.emplace(std::string(name), shared);
    return shared;
}

Camera* Rendering::mainCamera() const {
    // Registration order decides when several cameras qualify.
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Rendering::enabledCameras() const {
    std::vector<Camera*> out;
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

void Rendering::Render() {
    UpdateVisibility();
}

void Rendering::UpdateVisibility() {
    // A handler that calls UpdateVisibility gets no nested pass.
    if (passing_) return;
    passing_ = true;
    const Camera* camera = mainCamera();
    const Frustum frustum = camera ? camera->frustum() : Frustum{};
    // Without a camera, a mask of 0 hides all but forced renderers; the all-zero planes of an
    // empty Frustum would reject nothing.
    const int mask = camera ? camera->cullingMask : 0;
    // Renderers made by a handler during the pass are looked at from the next one.
    const size_t n = renderers_.size();
    for (size_t i = 0; i < n; ++i) {
        Renderer* r = renderers_[i];
        if (!r) continue;
        bool visible = r->isActiveAndEnabled();
        if (visible && r->forced_)
            visible = *r->forced_;
        else if (visible)
            visible =
                (mask & (1 << r->gameObject().layer())) != 0 && frustum.Intersects(r->bounds());
        if (visible == r->visible_) continue;
        // Stored before the handlers run, so they read the new state. They may destroy r, which is
        // not used after Notify.
        r->SetVisible(visible);
        Notify(r->gameObject(), visible);
    }
    passing_ = false;
    if (holes_) {
        std::erase(renderers_, nullptr);
        holes_ = false;
    }
}

void Rendering::Register(Renderer& renderer) {
    if (std::find(renderers_.begin(), renderers_.end(), &renderer) == renderers_.end())
        renderers_.push_back(&renderer);
}

void Rendering::Unregister(Renderer& renderer) {
    auto it = std::find(renderers_.begin(), renderers_.end(), &renderer);
    if (it == renderers_.end()) return;
    // Erasing here would shift later renderers down and make the running loop skip one.
    if (passing_) {
        *it = nullptr;
        holes_ = true;
    } else {
        renderers_.erase(it);
    }
}

void Rendering::Register(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end())
        cameras_.push_back(&camera);
}

void Rendering::Unregister(Camera& camera) {
    std::erase(cameras_, &camera);
}

}  // namespace engine
