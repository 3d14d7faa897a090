#include "engine/physics/bullet/node_pool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btAlignedAllocator.h>

namespace engine::physics_detail::node_pool {

namespace {

static_assert(sizeof(btDbvtNode) <= kSlot);
// Chunks are aligned to their size, so the chunk of a slot follows from its address.
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kSlotsPerChunk = kChunk / kSlot;
constexpr size_t kWords = kSlotsPerChunk / 64;
// The even bits of a word: the first slot of each pair on one 128-byte block.
constexpr uint64_t kPairStarts = 0x5555555555555555ull;

class Pool {
public:
    // One slot, the lowest free one: slots handed out one after another lie in a run.
    void* Take() {
        const std::lock_guard lock(mutex_);
        return TakeWhere([](uint64_t free) { return free; }, 1);
    }
    // Two slots side by side on one 128-byte block, which the cache fetches together.
    void* TakePair() {
        const std::lock_guard lock(mutex_);
        return TakeWhere([](uint64_t free) { return free & (free >> 1) & kPairStarts; }, 2);
    }

    // Takes `block` back when it is a slot; false when it is not one.
    bool Give(void* block) {
        const std::lock_guard lock(mutex_);
        const auto it = chunks_.find(ChunkOf(block));
        if (it == chunks_.end()) return false;
        Chunk& chunk = list_[it->second];
        const size_t slot = (reinterpret_cast<uintptr_t>(block) - chunk.base) / kSlot;
        chunk.free[slot / 64] |= uint64_t{1} << (slot % 64);
        firstWithRoom_ = std::min(firstWithRoom_, it->second);
        return true;
    }

    bool Holds(const void* block) const {
        const std::lock_guard lock(mutex_);
        return chunks_.contains(ChunkOf(block));
    }

private:
    struct Chunk {
        uintptr_t base;
        std::array<uint64_t, kWords> free;  // a set bit for each free slot
    };
    static uintptr_t ChunkOf(const void* block) {
        return reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kChunk} - 1);
    }

    static bool Full(const Chunk& chunk) {
        for (uint64_t free : chunk.free)
            if (free) return false;
        return true;
    }

    // The lowest `count` slots starting at a bit `starts` finds in a word of free bits.
    template <class Starts>
    void* TakeWhere(Starts starts, int count) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A laid-out tree takes thousands of slots in a row: the full chunks below the
            // first with room are passed over once, not at every take.
            while (firstWithRoom_ < list_.size() && Full(list_[firstWithRoom_])) ++firstWithRoom_;
            for (size_t c = firstWithRoom_; c < list_.size(); ++c) {
                Chunk& chunk = list_[c];
                for (size_t w = 0; w < kWords; ++w) {
                    const uint64_t found = starts(chunk.free[w]);
                    if (!found) continue;
                    const int bit = std::countr_zero(found);
                    const uint64_t taken = ((uint64_t{1} << count) - 1) << bit;
                    chunk.free[w] &= ~taken;
                    return reinterpret_cast<void*>(chunk.base + (w * 64 + bit) * kSlot);
                }
            }
            if (attempt == 0 && !AddChunk()) return nullptr;
        }
        return nullptr;
    }

    bool AddChunk() {
        void* memory = std::aligned_alloc(kChunk, kChunk);
        if (!memory) return false;
        Chunk chunk{reinterpret_cast<uintptr_t>(memory), {}};
        chunk.free.fill(~uint64_t{0});
        chunks_.emplace(chunk.base, list_.size());
        list_.push_back(chunk);
        return true;
    }

    mutable std::mutex mutex_;
    std::vector<Chunk> list_;
    std::unordered_map<uintptr_t, size_t> chunks_;  // by base, the chunk's place in the list
    size_t firstWithRoom_ = 0;                      // every chunk before it is full
};

// Made on first use and never destroyed: Bullet objects freed while the program exits (in
// static destructors, in any order) still find it.
Pool& ThePool() {
    static Pool* const pool = new Pool;
    return *pool;
}

// Bullet's own scheme for an aligned block: a plain heap block with room to align, and the
// heap block's address kept just before the aligned one.
void* PassAllocate(size_t size, int alignment) {
    const auto align = static_cast<size_t>(alignment);
    auto* real = static_cast<char*>(std::malloc(size + sizeof(void*) + (align - 1)));
    if (!real) return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(real + sizeof(void*));
    auto* block = reinterpret_cast<void**>((first + align - 1) & ~(align - 1));
    block[-1] = real;
    return block;
}

void PassFree(void* block) {
    std::free(static_cast<void**>(block)[-1]);
}

}  // namespace

void* Allocate(size_t size, int alignment) {
    if (size == sizeof(btDbvtNode) && alignment > 0 && static_cast<size_t>(alignment) <= kSlot)
        if (void* slot = ThePool().Take()) return slot;
    return PassAllocate(size, alignment);
}

void Free(void* block) {
    if (!block) return;
    if (!ThePool().Give(block)) PassFree(block);
}

void* TakePair() {
    return ThePool().TakePair();
}

bool Holds(const void* block) {
    return block && ThePool().Holds(block);
}

void Use() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(&Allocate, &Free); });
}

}  // namespace engine::physics_detail::node_pool
