#pragma once
// The components a system runs every frame, in the order they attached. Pooled effects
// attach and detach by the dozen each frame while hundreds stay attached, so each costs a
// hash look-up rather than a search of the list: a detached one leaves a hole, and the
// holes are closed in one pass (keeping the order) once they make a quarter of the list.
// An item destroyed while attached reads empty and is passed over like a hole. A detached
// item keeps its index entry, marked, so the same pooled effect coming back costs no
// allocation; the marked entries are dropped in a tidy once they outnumber the attached.
//
// An item type that joins one list only may carry its own place in it, a public
// `AttachedSlot attachedSlot` member: it is then found without any look-up (the particle
// systems, trails and sound sources of pooled effects come and go with every use).

#include <concepts>
#include <cstddef>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class T>
class AttachedList;

// Where an item lies in the one list it joins; only the list reads or writes it.
class AttachedSlot {
    template <class>
    friend class AttachedList;
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    size_t index_ = kNone;
};

template <class T>
concept KeepsAttachedSlot = requires(T& item) {
    { item.attachedSlot } -> std::same_as<AttachedSlot&>;
};

template <class T>
class AttachedList {
public:
    // Attaching an attached item changes nothing.
    void Attach(T& item) {
        if (Find(item)) return;
        if constexpr (KeepsAttachedSlot<T>)
            item.attachedSlot.index_ = items_.size();
        else
            index_[&item] = items_.size();
        items_.emplace_back(&item);
    }
    void Detach(T& item) {
        size_t at = kDetached;
        if constexpr (KeepsAttachedSlot<T>) {
            at = item.attachedSlot.index_;
            if (at >= items_.size()) return;
            // Someone else's place: this item was dropped in a tidy while it lay destroyed.
            if (items_[at] && items_[at].get() != &item) return;
            item.attachedSlot.index_ = AttachedSlot::kNone;
        } else {
            const auto it = index_.find(&item);
            if (it == index_.end() || it->second == kDetached) return;
            at = it->second;
            it->second = kDetached;
        }
        Ref<T>& slot = items_[at];
        // Empty when the item is being destroyed: the slot is a hole all the same.
        if (!slot || slot.get() == &item) {
            slot.reset();
            ++holes_;
        }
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
        if constexpr (!KeepsAttachedSlot<T>)
            for (auto& entry : index_) entry.second = kDetached;
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            T* item = items_[i].get();
            if (!item) continue;
            if constexpr (KeepsAttachedSlot<T>)
                item->attachedSlot.index_ = kept;
            else
                index_[item] = kept;
            items_[kept++] = items_[i];
        }
        items_.resize(kept);
        holes_ = 0;
        if constexpr (!KeepsAttachedSlot<T>)
            if (index_.size() > 2 * kept + kSpareEntries)
                std::erase_if(index_, [](const auto& entry) { return entry.second == kDetached; });
    }

private:
    // Whether the item is attached; an entry left by a destroyed item at the same address
    // does not count.
    bool Find(const T& item) const {
        if constexpr (KeepsAttachedSlot<T>) {
            const size_t at = item.attachedSlot.index_;
            return at < items_.size() && items_[at].get() == &item;
        } else {
            const auto it = index_.find(&item);
            return it != index_.end() && it->second != kDetached &&
                   items_[it->second].get() == &item;
        }
    }

    static constexpr size_t kDetached = std::numeric_limits<size_t>::max();
    // Marked entries kept beyond twice the attached ones before a tidy drops them.
    static constexpr size_t kSpareEntries = 64;

    std::vector<Ref<T>> items_;
    std::unordered_map<const T*, size_t> index_;  // for items that keep no slot of their own
    size_t holes_ = 0;
};

}  // namespace engine
