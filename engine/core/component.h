#pragma once
// Base of every behaviour on a scene object. Hooks are optional and run only while the
// component is enabled and its object is active in the hierarchy; among components they
// run by execution order, then by creation order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class FieldVisitor;
struct RoutineTask;

class Component : public EngineObject {
public:
    ~Component() override;

    SceneObject& gameObject() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lower runs earlier; ties keep creation order.
    virtual int ExecutionOrder() const { return 0; }
    // The name the component is registered under; empty for unregistered ones.
    const char* TypeName() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* AddComponent();

    // Routines run on this component and stop when it is destroyed or its object is
    // deactivated. Starting on an inactive object logs a warning and starts nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // The fields scenes and templates may set: call visitor("name", field) for each.
    virtual void VisitFields(FieldVisitor& visitor);

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base per-frame hooks do nothing. The first call of one marks its phase as one this
    // component has no work in, so the frame loop stops visiting it there: an override must
    // not call them.
    virtual void Update() { idlePhases_ |= kIdleInUpdate; }
    virtual void FixedUpdate() { idlePhases_ |= kIdleInFixedUpdate; }
    virtual void LateUpdate() { idlePhases_ |= kIdleInLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    // Called by engine facilities (physics, rendering, the application).
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnApplicationPause(bool) {}

private:
    friend class SceneObject;
    friend class Engine;
    friend class SceneBuilder;

    SceneObject* object_ = nullptr;
    uint64_t creationSeq_ = 0;
    int order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool destroying_ = false;  // its OnDestroy is running
    static constexpr uint8_t kIdleInFixedUpdate = 1;
    static constexpr uint8_t kIdleInUpdate = 2;
    static constexpr uint8_t kIdleInLateUpdate = 4;
    uint8_t idlePhases_ = 0;
    std::vector<std::shared_ptr<RoutineTask>> routines_;
};

}  // namespace engine
