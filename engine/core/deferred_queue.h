#pragma once
// First-in first-out queue of actions that any thread may post to and the main thread
// drains. Actions run outside the lock, so an action may post again. Whatever an action
// throws is logged and goes no further: the actions after it still run, and the frame that
// drains the queue goes on.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/core/action.h"

namespace engine {

class DeferredQueue {
public:
    // Appends the action. With `skipIfWaiting`, an equal action already waiting keeps its
    // place and this post does nothing (returns false). A null action is accepted and
    // nothing runs for it.
    bool Post(Action<> action, bool skipIfWaiting = false);

    // Takes the oldest waiting action, if any.
    std::optional<Action<>> TakeNext();

    // Runs waiting actions one at a time until the queue is empty, including those posted
    // while draining. Returns how many ran.
    size_t Drain();

    // Runs one action, logging anything it throws as "<context>: <what>".
    static void RunGuarded(const Action<>& action, std::string_view context);

    size_t Size() const;
    bool Empty() const { return Size() == 0; }
    void Clear();

    // For callers that keep their own flags beside the queue under the same lock.
    std::mutex& Mutex() const { return mutex_; }
    bool EmptyLocked() const { return actions_.empty(); }

private:
    mutable std::mutex mutex_;
    std::deque<Action<>> actions_;
};

}  // namespace engine
