#pragma once
// A node of the scene: name, tag, layer, active flag, a transform and its components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Engine;

class SceneObject : public EngineObject {
public:
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Persistent objects (and their children) survive scene loads.
    bool persistent() const { return persistent_; }
    void SetPersistent(bool persistent) { persistent_ = persistent; }
    // Name of the scene that created it; empty for objects made in code.
    const std::string& sceneName() const { return sceneName_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // f(T&) for what GetComponentsInChildren would list, in its order, without the list. f
    // must not add, remove or reparent anything below this object.
    template <class T, class F>
    void ForEachComponentInChildren(bool includeInactive, F&& f) const;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // Adds an already made component (used by the scene loader's factories).
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Engine& engine() const { return *engine_; }
    bool destroyed() const { return destroyed_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class SceneBuilder;

    SceneObject(Engine& engine, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActivation(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    std::string sceneName_;
    // On the line of the layer and the flags, which a step reads of every moving object
    // anyway: a transform that moves reads its engine to journal the move, and the names
    // before it are read by nothing that runs each step.
    Engine* engine_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    bool destroyed_ = false;
    bool suspended_ = false;  // being built by a loader: no hooks until it is finished
    double destroyAt_ = -1;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* c = GetComponent<T>()) return c;
    for (size_t i = 0; i < transform_.childCount(); ++i)
        if (T* c = transform_.GetChild(i).gameObject().GetComponentInChildren<T>(includeInactive))
            return c;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachComponentInChildren<T>(includeInactive, [&out](T& c) { out.push_back(&c); });
    return out;
}

template <class T, class F>
void SceneObject::ForEachComponentInChildren(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
    for (size_t i = 0; i < transform_.childCount(); ++i)
        transform_.GetChild(i).gameObject().ForEachComponentInChildren<T>(includeInactive, f);
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return object_->GetComponentInParent<T>();
}
template <class T>
T* Component::AddComponent() {
    return object_->AddComponent<T>();
}

}  // namespace engine
