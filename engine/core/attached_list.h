#pragma once
// The components a system runs every frame, in the order they attached. Pooled effects
// attach and detach by the dozen each frame while hundreds stay attached, so each costs a
// hash look-up rather than a search of the list: a detached one leaves a hole, and the
// holes are closed in one pass (keeping the order) once they make a quarter of the list.
// An item destroyed while attached reads empty and is passed over like a hole. A detached
// item keeps its index entry, marked, so the same pooled effect coming back costs no
// allocation; the marked entries are dropped in a tidy once they outnumber the attached.

#include <cstddef>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class T>
class AttachedList {
public:
    // Attaching an attached item changes nothing.
    void Attach(T& item) {
        if (Find(item)) return;
        index_[&item] = items_.size();
        items_.emplace_back(&item);
    }
    void Detach(T& item) {
        const auto it = index_.find(&item);
        if (it == index_.end() || it->second == kDetached) return;
        Ref<T>& slot = items_[it->second];
        // Empty when the item is being destroyed: the slot is a hole all the same.
        if (!slot || slot.get() == &item) {
            slot.reset();
            ++holes_;
        }
        it->second = kDetached;
    }
    // f(T&) for each attached item that lives, in attach order. f must not attach or detach.
    template <class F>
    void ForEach(F&& f) const {
        for (const Ref<T>& r : items_)
            if (T* item = r.get()) f(*item);
    }
    // Closes the holes when they are many; call it where no ForEach is running.
    void Tidy() {
        if (holes_ * 4 < items_.size() || holes_ == 0) return;
        // Entries of items destroyed while attached point at slots that are about to move.
        for (auto& entry : index_) entry.second = kDetached;
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            T* item = items_[i].get();
            if (!item) continue;
            index_[item] = kept;
            items_[kept++] = items_[i];
        }
        items_.resize(kept);
        holes_ = 0;
        if (index_.size() > 2 * kept + kSpareEntries)
            std::erase_if(index_, [](const auto& entry) { return entry.second == kDetached; });
    }

private:
    // The slot of an attached item; an entry left by a destroyed item at the same address
    // does not count.
    const size_t* Find(const T& item) const {
        const auto it = index_.find(&item);
        if (it == index_.end() || it->second == kDetached || items_[it->second].get() != &item)
            return nullptr;
        return &it->second;
    }

    static constexpr size_t kDetached = std::numeric_limits<size_t>::max();
    // Marked entries kept beyond twice the attached ones before a tidy drops them.
    static constexpr size_t kSpareEntries = 64;

    std::vector<Ref<T>> items_;
    std::unordered_map<const T*, size_t> index_;
    size_t holes_ = 0;
};

}  // namespace engine
