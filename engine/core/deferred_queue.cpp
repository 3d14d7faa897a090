/*
 * Guards a deque with one mutex, held only while the deque is touched; Drain alternates between
 * TakeNext and RunGuarded.
 */
#include "engine/core/deferred_queue.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

bool DeferredQueue::Post(Action<> action, bool skipIfWaiting) {
    std::lock_guard lock(mutex_);
    // Null actions compare equal to each other, so they are left out of the duplicate search and
    // each one is queued.
    if (skipIfWaiting && action &&
        std::find(actions_.begin(), actions_.end(), action) != actions_.end())
        return false;
    actions_.push_back(std::move(action));
    return true;
}

std::optional<Action<>> DeferredQueue::TakeNext() {
    std::lock_guard lock(mutex_);
    if (actions_.empty()) return std::nullopt;
    Action<> next = std::move(actions_.front());
    actions_.pop_front();
    return next;
}

size_t DeferredQueue::Drain() {
    size_t ran = 0;
    // Each pass looks at the queue afresh, so Drain does not return while actions keep posting new
    // ones.
    while (auto next = TakeNext()) {
        RunGuarded(*next, "A deferred action failed");
        // Counts actions that threw and null ones too.
        ++ran;
    }
    return ran;
}

void DeferredQueue::RunGuarded(const Action<>& action, std::string_view context) {
    try {
        action();
    } catch (const std::exception& e) {
        Log::Error(std::string(context) + ": " + e.what());
    } catch (...) {
        Log::Error(std::string(context) + ": it threw something that is not an exception");
    }
}

size_t DeferredQueue::Size() const {
    std::lock_guard lock(mutex_);
    return actions_.size();
}

void DeferredQueue::Clear() {
    std::lock_guard lock(mutex_);
    actions_.clear();
}

}  // namespace engine
