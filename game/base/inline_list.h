#pragma once
// A list of at most N values kept inside its owner: for the short lists an owner walks at
// every step, where a vector's separate buffer would be one more place to read. Adding past
// N throws, as a vector's at() does past its end, rather than dropping a value unseen.

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace tharnvale {

template <class T, std::size_t N>
class InlineList {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return N; }

    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }

    template <class... A>
    T& emplace_back(A&&... args) {
        RefuseBeyondCapacity(size_ + 1);
        items_[size_] = T(std::forward<A>(args)...);
        return items_[size_++];
    }
    // Empties the slots too, so nothing a dropped value held lives on in them.
    void clear() {
        for (std::size_t i = 0; i < size_; ++i) items_[i] = T();
        size_ = 0;
    }
    void assign(std::size_t count, const T& value) {
        RefuseBeyondCapacity(count);
        clear();
        for (std::size_t i = 0; i < count; ++i) items_[i] = value;
        size_ = count;
    }

    // The values of [first, last); refused whole, leaving the list as it was, when they are
    // more than N.
    template <std::forward_iterator It>
    void assign(It first, It last) {
        RefuseBeyondCapacity(static_cast<std::size_t>(std::distance(first, last)));
        clear();
        for (; first != last; ++first) items_[size_++] = *first;
    }

private:
    static void RefuseBeyondCapacity(std::size_t count) {
        if (count > N) throw std::length_error("InlineList: more than its capacity");
    }

    std::array<T, N> items_{};
    std::size_t size_ = 0;
};

}  // namespace tharnvale
