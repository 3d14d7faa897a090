#pragma once
// Callables with identity. An action bound to an object's operation compares equal to any
// other action bound to the same object and operation, so listeners can unsubscribe with a
// freshly bound copy; an action made from a lambda is equal only to its own copies.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

#include "engine/core/object.h"

namespace engine {

namespace detail {

struct ActionIdentity {
    const void* object = nullptr;            // bound target, or null for a lambda
    const std::type_info* method = nullptr;  // type of the member pointer
    unsigned char methodBytes[2 * sizeof(void*)] = {};
    uint64_t lambdaId = 0;

    bool operator==(const ActionIdentity& o) const {
        if (lambdaId != 0 || o.lambdaId != 0) return lambdaId == o.lambdaId;
        return object == o.object && method && o.method && *method == *o.method &&
               std::memcmp(methodBytes, o.methodBytes, sizeof(methodBytes)) == 0;
    }
};

inline uint64_t NextLambdaId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace detail

template <class... Args>
class Action {
public:
    Action() = default;
    Action(std::nullptr_t) {}

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Action> &&
                                                std::is_invocable_v<F&, Args...>>>
    Action(F&& f) : fn_(std::forward<F>(f)) {  // NOLINT: lambdas convert implicitly
        identity_.lambdaId = detail::NextLambdaId();
    }

    // An action on `target`'s operation. When the target is an engine object the call is
    // skipped once it has been destroyed, so a stale subscription cannot touch freed memory.
    template <class Obj, class T, class R, class... P>
    static Action Bind(Obj* target, R (T::*method)(P...)) {
        return MakeBound(static_cast<T*>(target), method);
    }
    template <class Obj, class T, class R, class... P>
    static Action Bind(const Obj* target, R (T::*method)(P...) const) {
        return MakeBound(static_cast<const T*>(target), method);
    }

    void operator()(Args... args) const {
        if (fn_) fn_(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }

    friend bool operator==(const Action& a, const Action& b) {
        if (!a.fn_ || !b.fn_) return !a.fn_ && !b.fn_;
        return a.identity_ == b.identity_;
    }

private:
    template <class T, class M>
    static Action MakeBound(T* target, M method) {
        static_assert(sizeof(M) <= sizeof(detail::ActionIdentity::methodBytes));
        Action a;
        if (!target) return a;
        if constexpr (std::is_base_of_v<EngineObject, std::remove_const_t<T>>) {
            std::weak_ptr<LifeFlag> life = static_cast<const EngineObject*>(target)->life();
            a.fn_ = [target, method, life](Args... args) {
                auto flag = life.lock();
                if (flag && flag->alive) (target->*method)(std::forward<Args>(args)...);
            };
        } else {
            a.fn_ = [target, method](Args... args) {
                (target->*method)(std::forward<Args>(args)...);
            };
        }
        a.identity_.object = static_cast<const void*>(target);
        a.identity_.method = &typeid(M);
        std::memcpy(a.identity_.methodBytes, &method, sizeof(M));
        return a;
    }

    std::function<void(Args...)> fn_;
    detail::ActionIdentity identity_;
};

template <class Obj, class T, class R, class... P>
Action<P...> Bind(Obj* target, R (T::*method)(P...)) {
    return Action<P...>::Bind(target, method);
}
template <class Obj, class T, class R, class... P>
Action<P...> Bind(const Obj* target, R (T::*method)(P...) const) {
    return Action<P...>::Bind(target, method);
}

}  // namespace engine
