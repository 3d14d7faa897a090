/*
 * Chains nested routines under one shared task. Awaiting a child passes it the task and the
 * caller's handle; a wait gives the innermost frame to the scheduler. A child's end resumes its
 * caller, while an exception fails the whole task.
 */
#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        Reset();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

void Routine::Reset() {
    if (handle_) {
        // Cleared first, so destructors run by destroy() that reach this object find it empty.
        Handle h = handle_;
        handle_ = {};
        h.destroy();
    }
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Routine stopped by an exception: " + what);
    if (task) task->failed = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // After a failure the caller stays suspended; the no-op handle returns control to whoever
    // resumed the chain.
    if (p.continuation && !(p.task && p.task->failed)) return p.continuation;
    if (p.task && !p.continuation) p.task->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    child.promise().task = parent.promise().task;
    child.promise().continuation = parent;
    // Returning the handle starts the child without nesting another resume() call.
    return child;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineTask* task = h.promise().task;
    if (!task || !task->scheduler) {
        Log::Error("A routine waited without being started on a component");
        return;
    }
    task->scheduler->Suspend(*task, h, *this);
}

bool RoutineHandle::IsRunning() const {
    // An expired task counts as not running.
    auto task = task_.lock();
    return task && task->Alive();
}

}  // namespace engine
