#pragma once
// Base of everything that lives in a scene, and the weak handle that outlives it safely.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

// Shared between an object and every handle to it; the object clears it when it dies so
// handles read empty without touching freed memory. Flags are handed out side by side in
// shared blocks (see object.cpp), so one object's flag may outlive it for a while.
struct LifeFlag {
    bool alive = true;
};

class EngineObject {
public:
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject();

    // Unique for the run and never reused. Ids advance in steps of four so that id+1 and
    // id+2 are free: callers key tweens of one object on them.
    int64_t GetInstanceID() const { return instanceId_; }
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeFlag>& life() const { return life_; }

protected:
    EngineObject();
    void MarkDead() { life_->alive = false; }

private:
    int64_t instanceId_;
    std::shared_ptr<LifeFlag> life_;
};

// Weak reference to a scene object or component. Reads as empty once the target is
// destroyed; holding one never keeps anything alive.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, handles are taken everywhere
        if (target) {
            target_ = target;
            life_ = static_cast<const EngineObject*>(target)->life();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (life_ && life_->alive) ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        target_ = nullptr;
        life_.reset();
    }

    // Two handles are equal when they point at the same live target, or are both empty.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* target_ = nullptr;
    std::shared_ptr<LifeFlag> life_;
};

}  // namespace engine
