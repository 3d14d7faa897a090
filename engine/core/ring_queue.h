#pragma once
// A first-in first-out queue in one block that it keeps: what is pushed at the back is
// assigned into a slot the queue already holds, and what is popped from the front stays
// there to be assigned over, so a queue that has reached its size asks the heap for nothing
// more (std::deque takes and frees a block every few elements as it moves along). It grows,
// doubling, only when pushed while full. Elements are read oldest first, by index or in a
// loop. T must be default-constructible and assignable; a popped element keeps its value
// until it is assigned over.

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RingQueue {
public:
    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using Queue = std::conditional_t<Const, const RingQueue, RingQueue>;

        Iterator() = default;
        Iterator(Queue* queue, size_t index) : queue_(queue), index_(index) {}
        reference operator*() const { return (*queue_)[index_]; }
        pointer operator->() const { return &(*queue_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++index_;
            return was;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        Queue* queue_ = nullptr;
        size_t index_ = 0;
    };

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return slots_.size(); }

    // Room for `count` without growing.
    void reserve(size_t count) {
        if (count > slots_.size()) Regrow(count);
    }

    void push_back(const T& value) { NextSlot() = value; }
    void push_back(T&& value) { NextSlot() = std::move(value); }
    void pop_front() {
        head_ = head_ + 1 == slots_.size() ? 0 : head_ + 1;
        --size_;
    }
    void clear() {
        head_ = 0;
        size_ = 0;
    }

    T& operator[](size_t i) { return slots_[Slot(i)]; }
    const T& operator[](size_t i) const { return slots_[Slot(i)]; }
    const T& at(size_t i) const {
        if (i >= size_) throw std::out_of_range("RingQueue::at");
        return (*this)[i];
    }
    T& front() { return slots_[head_]; }
    const T& front() const { return slots_[head_]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    Iterator<false> begin() { return {this, 0}; }
    Iterator<false> end() { return {this, size_}; }
    Iterator<true> begin() const { return {this, 0}; }
    Iterator<true> end() const { return {this, size_}; }

private:
    size_t Slot(size_t i) const {
        const size_t at = head_ + i;
        return at < slots_.size() ? at : at - slots_.size();
    }

    T& NextSlot() {
        if (size_ == slots_.size()) Regrow(slots_.empty() ? 8 : slots_.size() * 2);
        ++size_;
        return back();
    }

    // The elements moved to the start of a block of `count` slots.
    void Regrow(size_t count) {
        std::vector<T> grown(count);
        for (size_t i = 0; i < size_; ++i) grown[i] = std::move((*this)[i]);
        slots_ = std::move(grown);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace engine
