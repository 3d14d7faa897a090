#pragma once
// Live values: a holder that calls its function on every read, so a component reading a
// condition owned by another component always sees the current value, never a copy.

#include <functional>
#include <utility>

namespace tharnvale {

// For a value (a flag, a number).
template <class T>
class FunctorHandlerStruct {
public:
    explicit FunctorHandlerStruct(std::function<T()> read) : read_(std::move(read)) {}
    T Value() const { return read_(); }

private:
    std::function<T()> read_;
};

// For an object owned elsewhere; the holder never owns it and may yield none.
template <class T>
class FunctorHandlerClass {
public:
    explicit FunctorHandlerClass(std::function<T*()> read) : read_(std::move(read)) {}
    T* Value() const { return read_(); }

private:
    std::function<T*()> read_;
};

}  // namespace tharnvale
