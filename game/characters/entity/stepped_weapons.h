#pragma once
// The weapons a character steps every physics step: the one in hand and, for a pair, its
// twin. Held inside the character rather than in a buffer of their own: the step reads them
// for every character, and a buffer elsewhere on the heap is one more line and often one
// more page to fetch per body.

#include <array>
#include <cstddef>
#include <utility>

#include "engine/core/object.h"

namespace tharnvale {

class WeaponObject;

class SteppedWeapons {
public:
    static constexpr size_t kCapacity = 2;
    using Handle = engine::Ref<WeaponObject>;

    // `first`, then `second` unless it is empty.
    void Set(Handle first, Handle second = {}) {
        clear();
        held_[count_++] = std::move(first);
        if (second) held_[count_++] = std::move(second);
    }
    void clear() {
        for (size_t i = 0; i < count_; ++i) held_[i] = Handle();
        count_ = 0;
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Handle& operator[](size_t i) const { return held_[i]; }
    const Handle* begin() const { return held_.data(); }
    const Handle* end() const { return held_.data() + count_; }

private:
    std::array<Handle, kCapacity> held_{};
    size_t count_ = 0;
};

}  // namespace tharnvale
