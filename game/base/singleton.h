#pragma once
// Base of the scene managers: one instance per type, found in the scene or made on demand.
//
//   class AudioManager : public Singleton<AudioManager> { ... };
//   Singleton<AudioManager>::Current().PlayB("Brave");
//
// Current() takes the type's own lock to search or create, so two threads never make two
// instances; a living instance, once found, is read without it. Only the main thread may
// search the scene or create the object; worker threads reach managers that already exist
// (the application object and the database client live from the start scene).

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/base/type_name.h"

namespace tharnvale {

// Prefix of the objects that Current() creates; the rest of the name is the manager's
// namespace-qualified type name, e.g. "(singleton) tharnvale.TimerSystems".
inline constexpr const char* kSingletonObjectPrefix = "(singleton) ";

template <class T>
class Singleton : public engine::Component {
public:
    // The cached instance while it lives; else the first active T of the loaded scenes
    // (the first one found when there are several); else a new object carrying a new T.
    // The object made here is not kept across scene loads: managers that must persist are
    // placed in the start scene beside a PersistentObject.
    static T& Current() {
        // Managers are asked for many times a frame and made once a scene.
        if (T* cached = Living(current_.load(std::memory_order_acquire))) return *cached;
        // Recursive: creating the object runs its Awake, which may reach Current() again.
        std::lock_guard lock(lock_);
        if (T* cached = Living(current_.load(std::memory_order_relaxed))) return *cached;
        engine::Engine& engine = engine::Engine::Current();
        T* found = engine.FindFirst<T>();
        if (!found) {
            engine::SceneObject& object =
                engine.CreateObject(kSingletonObjectPrefix + QualifiedTypeName<T>());
            found = object.AddComponent<T>();
        }
        // A thread may still be reading the entry this one replaces: it stays until exit.
        known_.push_back(std::make_unique<const engine::Ref<T>>(found));
        current_.store(known_.back().get(), std::memory_order_release);
        return *found;
    }

protected:
    Singleton() = default;

private:
    // A handle is fixed once published; only the pointer to the newest one changes.
    static T* Living(const engine::Ref<T>* known) { return known ? known->get() : nullptr; }

    static inline std::recursive_mutex lock_;
    static inline std::atomic<const engine::Ref<T>*> current_{nullptr};
    static inline std::vector<std::unique_ptr<const engine::Ref<T>>> known_;  // under lock_
};

}  // namespace tharnvale
