#pragma once
// Multicast list of actions. Subscribing removes an equal action first, so a listener that
// subscribes twice is called once. Raising works on a snapshot: listeners may subscribe or
// unsubscribe (themselves or others) from inside a call without disturbing this raise.

#include <algorithm>
#include <vector>

#include "engine/core/action.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = Action<Args...>;

    void Subscribe(const Listener& listener) {
        if (!listener) return;
        Unsubscribe(listener);
        listeners_.push_back(listener);
    }
    void Unsubscribe(const Listener& listener) {
        auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
        if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
    }
    Event& operator+=(const Listener& l) {
        Subscribe(l);
        return *this;
    }
    Event& operator-=(const Listener& l) {
        Unsubscribe(l);
        return *this;
    }

    void Raise(Args... args) const {
        if (listeners_.empty()) return;
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot) l(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    bool Contains(const Listener& l) const {
        return std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end();
    }
    size_t Count() const { return listeners_.size(); }
    bool Empty() const { return listeners_.empty(); }
    void Clear() { listeners_.clear(); }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
