#pragma once
// Routines: C++20 coroutines that resume over frames, started on a host component.
//
//   Routine Blink(Light& l) { for (;;) { l.Toggle(); co_await Seconds(0.5f); } }
//   handle = StartRoutine(Blink(light));
//
// A routine runs synchronously up to its first wait. Waits:
//   NextFrame()      resumes in a later frame, after Update
//   FixedStep()      resumes after the next physics step (after its FixedUpdate and triggers)
//   Seconds(t)       after t seconds of scaled time, checked each frame after Update
//   RealSeconds(t)   the same in unscaled time
//   EndOfFrame()     after LateUpdate and rendering of this frame
//   Until(pred)      the first later frame in which pred() is true
//   co_await Other() runs another routine to its end; the caller resumes as soon as it ends
// A stopped routine runs nothing further; its frames are freed at once, or, when it is the
// one running, as soon as it next suspends.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/block_recycler.h"

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineTask;

enum class WaitKind { None, NextFrame, FixedStep, Seconds, RealSeconds, EndOfFrame, Until };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception();

        // Frames come from the block recycler: a routine per swing, hit and spark.
        static void* operator new(std::size_t size) { return RecycledAllocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            RecycledFree(frame, size);
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return handle_ && handle_.done(); }
    void Reset();

    // Awaiting another routine from inside a routine: `co_await Child();`.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle_}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Identifies one started routine; remembers the component it runs on.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    const Component* owner() const { return owner_; }
    uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const RoutineHandle& o) const { return id_ == o.id_; }

private:
    friend class RoutineScheduler;
    std::weak_ptr<RoutineTask> task_;
    const Component* owner_ = nullptr;
    uint64_t id_ = 0;
};

namespace detail {
struct WaitAwaiter {
    explicit WaitAwaiter(WaitKind k, double a = 0, std::function<bool()> p = nullptr)
        : kind(k), amount(a), predicate(std::move(p)) {}
    WaitKind kind;
    double amount = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() {
    return detail::WaitAwaiter(WaitKind::NextFrame);
}
inline detail::WaitAwaiter FixedStep() {
    return detail::WaitAwaiter(WaitKind::FixedStep);
}
inline detail::WaitAwaiter Seconds(float t) {
    return detail::WaitAwaiter(WaitKind::Seconds, t);
}
inline detail::WaitAwaiter RealSeconds(float t) {
    return detail::WaitAwaiter(WaitKind::RealSeconds, t);
}
inline detail::WaitAwaiter EndOfFrame() {
    return detail::WaitAwaiter(WaitKind::EndOfFrame);
}
inline detail::WaitAwaiter Until(std::function<bool()> predicate) {
    return detail::WaitAwaiter(WaitKind::Until, 0, std::move(predicate));
}

}  // namespace engine
