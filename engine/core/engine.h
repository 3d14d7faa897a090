#pragma once
// One running game world: its objects, clock, routines, deferred actions, scenes and the
// facilities (physics, animation, audio...) that plug into the frame.
//
// Engine::Frame(dt) runs, in order:
//  0. the main-thread queue of deferred actions (posted from any thread), then the
//     systems' frame begin (input, audio and the like take their frame's state)
//  1. a pending scene load
//  2. Start of components that have not started (components added during a frame join
//     the phases from the next frame on)
//  3. zero or more physics steps from the accumulator, at most kMaxPhysicsStepsPerFrame
//     whatever the step, the frame time and the time scale; each runs FixedUpdate of all,
//     the systems' physics step (colliders follow, triggers report), then the routines
//     waiting for a physics step
//  4. Update of all, then the systems' update
//  5. routines waiting for a frame, seconds or a condition
//  6. LateUpdate of all, then the systems' late update
//  7. rendering (systems)
//  8. routines waiting for the end of the frame
//  9. destruction of objects marked for it
// Constructing an Engine makes it the current one for the free functions and statics.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/deferred_queue.h"
#include "engine/core/layers.h"
#include "engine/core/platform.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

class Scenes;
class Assets;

// Bound on the physics steps of one frame: far above the 17 the longest frame takes at the
// usual 0.02 s step, low enough that a frame with a tiny step still ends promptly.
inline constexpr int kMaxPhysicsStepsPerFrame = 1000;

// A facility that takes part in the frame. Hooks are optional; systems run by priority.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int Priority() const { return 0; }
    virtual void FrameBegin() {}
    virtual void PhysicsStep() {}
    virtual void AfterUpdate() {}
    virtual void AfterLateUpdate() {}
    virtual void Render() {}
    virtual void FrameEnd() {}
    // Before the object's components get their OnDestroy.
    virtual void ObjectDestroying(SceneObject&) {}
    virtual void SceneLoaded(const std::string&) {}
};

// The assets folder of the source tree this engine was built from.
std::string BuiltInAssetsDir();

struct EngineOptions {
    std::string assetsDir = BuiltInAssetsDir();
    // Where this run keeps what it stores (settings, caches, the embedded database); empty
    // means nothing is stored on disk.
    std::string profileDir;
    // The realtime database's file; empty: "realtime.sqlite3" in the profile.
    std::string databasePath;
    // A shared database server ("HOST:PORT") and the file of its public key; when set, the
    // realtime database is there instead of in a file.
    std::string databaseServer;
    std::string serverKeyPath;
    // A shared room server ("HOST:PORT", proved by the same key); the rooms connect to it
    // only when the game asks (RoomConnection), with a ticket of the database server.
    std::string roomServer;
    float fixedDeltaTime = 0.02f;
    uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    void Frame(float dt);
    bool inFrame() const { return inFrame_; }

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    RoutineScheduler& routines() { return routines_; }
    // Drained at the start of every frame, before anything else runs.
    DeferredQueue& mainThreadQueue() { return mainThreadQueue_; }
    Scenes& scenes() { return *scenes_; }
    Assets& assets() { return *assets_; }
    const EngineOptions& options() const { return options_; }
    LayerNames& layers() { return layers_; }
    PlatformState& platform() { return platform_; }
    // Grows whenever any transform of this engine changes its own pose or parent, and each
    // transform's changeStamp() takes the new value: a system that mirrors poses skips its
    // whole pass while this stands still, and otherwise compares stamps against its last pass.
    uint64_t poseStamp() const { return poseStamp_; }
    // The transforms whose own pose or parent changed since the journal was last cleared,
    // each once, in the order of their first change; a transform destroyed meanwhile leaves
    // a null entry. Lets a system that mirrors poses visit only what moved. Kept only while
    // one system asks for it (the physics world, which clears it at every sync); others
    // compare stamps.
    const std::vector<Transform*>& movedTransforms() const { return moveJournal_; }
    // Grows whenever a transform of this engine gains or loses a parent or goes away: what a
    // system keeps about the transforms under another stays true while this stands still.
    uint64_t hierarchyStamp() const { return hierarchyStamp_; }
    // Grows whenever an object of this engine changes its layer.
    uint64_t layerStamp() const { return layerStamp_; }
    // Grows whenever a component of this engine is added to an object or destroyed on its
    // own: with a transform's subtreeStamp, tells when the components under it may differ.
    uint64_t componentStamp() const { return componentStamp_; }
    void ClearMovedTransforms();
    void SetKeepMoveJournal(bool keep);
    // Hands the slots of this engine's transforms (see transform_slot.h) to the caller until
    // the key goes. Stops the program when another key is out: two systems would read each
    // other's notes.
    TransformSlotKey ClaimTransformSlots();

    // Objects.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Marks for destruction at the end of this frame, or after `delay` seconds.
    void Destroy(SceneObject* object, float delay = 0.0f);
    void Destroy(Component* component);
    // Runs the destruction hooks now; memory is released when no frame phase is running.
    void DestroyImmediate(SceneObject* object);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    size_t ObjectCount() const;

    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (Component* c : components_)
            if (Usable(c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (Usable(c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // First active root object with that name (or path "Root/Child").
    SceneObject* Find(std::string_view path) const;
    std::vector<SceneObject*> FindWithTag(std::string_view tag) const;

    // Systems, one of each type, created on first use.
    template <class T>
    T& System() {
        if (T* found = FindSystem<T>()) return *found;
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        AddSystem(typeid(T), std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        return static_cast<T*>(FindSystem(typeid(T)));
    }

    // Sent to every active component (the window back end reports focus loss this way).
    void SendApplicationPause(bool paused);

private:
    friend class SceneObject;
    friend class Component;
    friend class Scenes;
    friend class SceneBuilder;
    friend class Transform;
    friend class TransformSlotKey;

    static bool Usable(const Component* c, bool includeInactive) {
        return !c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy());
    }
    void AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system);
    EngineSystem* FindSystem(const std::type_info& type) const;
    void ForEachSystem(const std::function<void(EngineSystem&)>& fn);
    void RegisterComponent(Component& c);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void MergeNewComponents();
    // Execution order value, then creation order: the order of every phase.
    static bool RunsBefore(const Component* a, const Component* b);
    // Starts a component that has not started; false when it can no longer run hooks.
    static bool StartIfNeeded(Component& c);
    void RunStarts();
    // Runs one per-frame hook on the components that may have work in it; `idleMark` is the
    // bit the base hook sets, after which a component leaves that phase's list.
    template <class Hook>
    void RunPhase(std::vector<Component*>& order, uint8_t idleMark, Hook hook);
    void RunPhysicsStep();
    void DestroyMarked();
    void DestroyNow(SceneObject& object);
    void ReleaseDead();

    // Holds off ReleaseDead while hooks run: a hook that destroys something outside a frame
    // must not free objects the caller is still walking.
    class HookScope {
    public:
        explicit HookScope(Engine& engine) : engine_(engine) { ++engine_.phaseDepth_; }
        ~HookScope() { --engine_.phaseDepth_; }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

    private:
        Engine& engine_;
    };

    EngineOptions options_;
    TimeState time_;
    LayerNames layers_;
    PlatformState platform_;
    RoutineScheduler routines_;
    DeferredQueue mainThreadQueue_;
    std::unique_ptr<Scenes> scenes_;
    std::unique_ptr<Assets> assets_;
    double accumulator_ = 0;
    bool inFrame_ = false;
    int phaseDepth_ = 0;
    uint64_t nextCreationSeq_ = 1;
    uint64_t poseStamp_ = 0;
    uint64_t hierarchyStamp_ = 0;
    uint64_t layerStamp_ = 0;
    uint64_t componentStamp_ = 0;
    // Declared before the objects, so it outlives every transform that points into it.
    std::vector<Transform*> moveJournal_;
    bool keepMoveJournal_ = false;
    bool transformSlotsClaimed_ = false;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    // Destroyed since the last release: most frames destroy nothing, and a look at every
    // object to learn that would cost as much as the frame's hooks.
    size_t destroyedObjects_ = 0;
    std::vector<Component*> components_;   // creation order, for searches
    std::vector<Component*> updateOrder_;  // execution order, then creation order
    // The same order for each per-frame hook, without the components that showed they have
    // nothing to do in it: a pool's spares and static colliders are never visited there.
    std::vector<Component*> fixedUpdateOrder_;
    std::vector<Component*> frameUpdateOrder_;
    std::vector<Component*> lateUpdateOrder_;
    std::vector<Component*> newComponents_;
    std::vector<Component*> pendingStart_;
    std::vector<SceneObject*> marked_;
    std::vector<std::unique_ptr<SceneObject>> dead_;
    std::vector<std::unique_ptr<Component>> deadComponents_;

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // The systems in priority order as ForEachSystem walks them; replaced, never changed,
    // when one is added.
    std::shared_ptr<const std::vector<EngineSystem*>> systemOrder_ =
        std::make_shared<const std::vector<EngineSystem*>>();
    std::unordered_map<std::type_index, EngineSystem*> systemsByType_;
    // The same systems by the address of their type's typeid object: hot paths (a particle
    // system or collider switching on) ask for a system many times per step, and comparing
    // addresses spares hashing the type's name each time.
    std::vector<std::pair<const std::type_info*, EngineSystem*>> systemsByTypeInfo_;

    Engine* previous_ = nullptr;
};

// Free functions that act on the current engine.
SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
void Destroy(SceneObject* object, float delay = 0.0f);
void Destroy(Component* component);
template <class T>
T* FindFirst(bool includeInactive = false) {
    return Engine::Current().FindFirst<T>(includeInactive);
}
template <class T>
std::vector<T*> FindAll(bool includeInactive = false) {
    return Engine::Current().FindAll<T>(includeInactive);
}

}  // namespace engine
