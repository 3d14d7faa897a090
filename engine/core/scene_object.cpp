#include "engine/core/scene_object.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr size_t kInlineChildren = 8;
}  // namespace

SceneObject::SceneObject(Engine& engine, std::string name)
    : name_(std::move(name)), engine_(&engine), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("Layer " + std::to_string(layer) + " out of range for object '" + name_ + "'");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    ++engine_->layerStamp_;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    engine_->RegisterComponent(c);
    if (destroyed_) {
        // Goes with its object, whose hooks have already run; the engine's lists drop it.
        c.destroyed_ = true;
        c.MarkDead();
        return;
    }
    if (!suspended_ && activeInHierarchy_) engine_->ActivateComponent(c);
}

void SceneObject::SetActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.parent();
    RefreshActivation(parent ? parent->gameObject().activeInHierarchy_ : true);
}

void SceneObject::RefreshActivation(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyed_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!suspended_) {
        // Hooks may add components; index so the list may grow underneath.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (now) {
                engine_->ActivateComponent(c);
            } else {
                engine_->DeactivateComponent(c);
                c.StopAllRoutines();
            }
            if (activeInHierarchy_ != now) return;  // a hook flipped us again; it finished the job
        }
    }
    // Hooks may change the children: walk a copy, on the stack for the few most objects have
    // (every use of a pooled effect passes its whole family).
    const std::vector<Transform*>& children = transform_.children();
    if (children.size() <= kInlineChildren) {
        std::array<Transform*, kInlineChildren> copy;
        const size_t count = children.size();
        std::copy(children.begin(), children.end(), copy.begin());
        for (size_t i = 0; i < count; ++i)
            copy[i]->gameObject().RefreshActivation(activeInHierarchy_);
        return;
    }
    const std::vector<Transform*> copy = children;
    for (Transform* child : copy) child->gameObject().RefreshActivation(activeInHierarchy_);
}

}  // namespace engine
