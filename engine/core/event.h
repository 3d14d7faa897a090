#pragma once
// Multicast list of actions. Subscribing removes an equal action first, so a listener that
// subscribes twice is called once. Raising works on a snapshot: listeners may subscribe or
// unsubscribe (themselves or others) from inside a call without disturbing this raise.
//
// The snapshot is the list itself, held by the raise: a change made while a raise (or a copy
// of the event) holds it goes to a fresh copy, so a raise costs no copy and no allocation
// unless a listener changes the list from inside it. Main thread only.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/action.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = Action<Args...>;

    void Subscribe(const Listener& listener) {
        if (!listener) return;
        List& list = Writable();
        RemoveLast(list, listener);
        list.push_back(listener);
    }
    void Unsubscribe(const Listener& listener) {
        if (!Contains(listener)) return;
        RemoveLast(Writable(), listener);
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
        if (Empty()) return;
        const std::shared_ptr<const List> snapshot = listeners_;
        for (const Listener& l : *snapshot) l(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    bool Contains(const Listener& l) const {
        return listeners_ &&
               std::find(listeners_->begin(), listeners_->end(), l) != listeners_->end();
    }
    size_t Count() const { return listeners_ ? listeners_->size() : 0; }
    bool Empty() const { return Count() == 0; }
    void Clear() { listeners_.reset(); }

private:
    using List = std::vector<Listener>;

    static void RemoveLast(List& list, const Listener& listener) {
        auto it = std::find(list.rbegin(), list.rend(), listener);
        if (it != list.rend()) list.erase(std::next(it).base());
    }
    // The list to change: this event's own, or a copy when a raise or another event holds it.
    List& Writable() {
        if (!listeners_)
            listeners_ = std::make_shared<List>();
        else if (listeners_.use_count() > 1)
            listeners_ = std::make_shared<List>(*listeners_);
        return *listeners_;
    }

    std::shared_ptr<List> listeners_;
};

}  // namespace engine
