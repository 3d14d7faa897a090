#include "engine/physics/bullet/node_pool.h"

#include "engine/core/address_sanitizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAlignedAllocator.h>
#include <sys/mman.h>

namespace engine::physics_detail::node_pool {

namespace {

static_assert(sizeof(btDbvtNode) <= kSlot);
static_assert(sizeof(btDbvtProxy) > kSlot && sizeof(btDbvtProxy) <= 2 * kSlot);
// A chunk's slots fill its first half; the second half holds a line for each slot
// (LineOf), so the line of a slot is a fixed distance away and needs no lookup.
constexpr size_t kChunk = 2 * kLineOffset;
constexpr size_t kSlotsPerChunk = kLineOffset / kSlot;
constexpr size_t kWords = kSlotsPerChunk / 64;
// All chunks come from one range of addresses reserved once, so whether a block is a slot
// is a comparison, and its chunk a subtraction. Pages are only backed once written.
constexpr size_t kReserved = size_t{1} << 30;
constexpr size_t kMaxChunks = kReserved / kChunk;
constexpr size_t kLargePage = size_t{2} << 20;
static_assert(kLargePage % kChunk == 0);
// The even bits of a word: the first slot of each pair on one 128-byte block.
constexpr uint64_t kPairStarts = 0x5555555555555555ull;

class Pool {
public:
    Pool() {
        void* range = mmap(nullptr, kReserved + kLargePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) return;  // no pool: every block passes through
        // Chunks aligned to their size, and the range to a large page: the reserved range
        // starts at the first large-page boundary.
        const uintptr_t start = reinterpret_cast<uintptr_t>(range);
        base_ = (start + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
        // The nodes of every tree on a few large pages rather than hundreds of small ones,
        // as the heap is (heap_pages.h); where the system says no, small pages serve.
        madvise(reinterpret_cast<void*>(base_), kReserved, MADV_HUGEPAGE);
    }

    // One slot, the lowest free one: slots handed out one after another lie in a run.
    void* Take() {
        const std::lock_guard lock(mutex_);
        return TakeWhere([](uint64_t free) { return free; }, 1);
    }
    // Two slots side by side on one 128-byte block, which the cache fetches together.
    void* TakePair() {
        const std::lock_guard lock(mutex_);
        return TakePairLocked();
    }
    // A pair that is one block: freeing its first slot frees both.
    void* TakeJoined() {
        const std::lock_guard lock(mutex_);
        void* block = TakePairLocked();
        if (block) {
            const auto [c, slot] = SlotOf(block);
            list_[c].joined[slot / 64] |= uint64_t{1} << (slot % 64);
        }
        return block;
    }

    // Takes `block` back when it is a slot; false when it is not one.
    bool Give(void* block) {
        if (!Holds(block)) return false;
        const std::lock_guard lock(mutex_);
        const auto [c, slot] = SlotOf(block);
        Chunk& chunk = list_[c];
        const uint64_t bit = uint64_t{1} << (slot % 64);
        uint64_t& joined = chunk.joined[slot / 64];
        // A joined pair starts on an even slot, so its second slot shares the word.
        const uint64_t freed = joined & bit ? bit | bit << 1 : bit;
        joined &= ~bit;
        chunk.free[slot / 64] |= freed;
        firstWithRoom_ = std::min(firstWithRoom_, c);
        return true;
    }

    // The range only ever holds chunks, and a block handed out by the pool lies in the slot
    // half of one; nothing else is ever placed there.
    bool Holds(const void* block) const {
        const auto at = reinterpret_cast<uintptr_t>(block);
        return at >= base_ && at < base_ + chunksMade_.load(std::memory_order_acquire) * kChunk &&
               (at - base_) % kChunk < kLineOffset;
    }

private:
    struct Chunk {
        std::array<uint64_t, kWords> free;    // a set bit for each free slot
        std::array<uint64_t, kWords> joined;  // a set bit for the first slot of a joined pair
    };

    std::pair<size_t, size_t> SlotOf(const void* block) const {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(block) - base_;
        return {offset / kChunk, (offset % kChunk) / kSlot};
    }

    void* TakePairLocked() {
        return TakeWhere([](uint64_t free) { return free & (free >> 1) & kPairStarts; }, 2);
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
                    return reinterpret_cast<void*>(base_ + c * kChunk + (w * 64 + bit) * kSlot);
                }
            }
            if (attempt == 0 && !AddChunk()) return nullptr;
        }
        return nullptr;
    }

    bool AddChunk() {
        if (!base_ || list_.size() == kMaxChunks) return false;
        Chunk chunk{};
        chunk.free.fill(~uint64_t{0});
        chunk.joined.fill(0);
        list_.push_back(chunk);
        chunksMade_.store(list_.size(), std::memory_order_release);
        return true;
    }

    uintptr_t base_ = 0;
    std::atomic<size_t> chunksMade_{0};
    std::mutex mutex_;
    std::vector<Chunk> list_;
    size_t firstWithRoom_ = 0;  // every chunk before it is full
};

// Made on first use and never destroyed: Bullet objects freed while the program exits (in
// static destructors, in any order) still find it.
Pool& ThePool() {
    static Pool* const pool = new Pool;
    return *pool;
}

constexpr bool kKeep = !kAddressSanitized;

// Bullet's own scheme for an aligned block: a plain heap block with room to align, and the
// heap block's address kept just before the aligned one. The heap's blocks lie 16 bytes
// apart, so the address's low bits are free: a block of a kept size class carries its class
// there (1 for 64 bytes, 2 for 128, ...); one Bullet made before the hook carries none.
constexpr int kFirstKeptClass = 6;  // 64 bytes
constexpr int kLastKeptClass = 16;  // 64 KB
constexpr size_t kKeptPerClass = 8;
constexpr uintptr_t kTagBits = 15;
static_assert(kLastKeptClass - kFirstKeptClass + 1 <= static_cast<int>(kTagBits));
static_assert(alignof(std::max_align_t) > kTagBits, "malloc's blocks leave the tag bits free");

void* PassAllocateRaw(size_t size, int alignment, uintptr_t tag) {
    const auto align = static_cast<size_t>(alignment);
    auto* real = static_cast<char*>(std::malloc(size + sizeof(void*) + (align - 1)));
    if (!real) return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(real + sizeof(void*));
    auto* block = reinterpret_cast<void**>((first + align - 1) & ~(align - 1));
    block[-1] = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(real) | tag);
    return block;
}

// Bullet's passing blocks are mostly made and freed at once (the leaves a tree rebuild
// gathers, its halves' lists): a few of each size class freed are kept and handed to the
// next request of the class, so a rebuild in the middle of play asks the heap for nothing.
// Not under AddressSanitizer, which is to catch a block used after it was freed.
class KeptBlocks {
public:
    static int ClassOf(size_t size) {
        if (size <= (size_t{1} << kFirstKeptClass)) return kFirstKeptClass;
        return static_cast<int>(std::bit_width(size - 1));
    }
    void* Take(int c) {
        std::lock_guard lock(mutex_);
        Shelf& shelf = shelves_[static_cast<size_t>(c - kFirstKeptClass)];
        return shelf.count ? shelf.blocks[--shelf.count] : nullptr;
    }
    bool Give(void* block, int c) {
        std::lock_guard lock(mutex_);
        Shelf& shelf = shelves_[static_cast<size_t>(c - kFirstKeptClass)];
        if (shelf.count == kKeptPerClass) return false;
        shelf.blocks[shelf.count++] = block;
        return true;
    }

private:
    struct Shelf {
        std::array<void*, kKeptPerClass> blocks{};
        size_t count = 0;
    };
    std::mutex mutex_;
    std::array<Shelf, kLastKeptClass - kFirstKeptClass + 1> shelves_{};
};

// Never destroyed, as the pool: blocks freed in static destructors still find it.
KeptBlocks& TheKeptBlocks() {
    static KeptBlocks* const kept = new KeptBlocks;
    return *kept;
}

void* PassAllocate(size_t size, int alignment) {
    constexpr size_t kKeptAlignment = 16;
    if (!kKeep || alignment <= 0 || static_cast<size_t>(alignment) > kKeptAlignment ||
        size > (size_t{1} << kLastKeptClass))
        return PassAllocateRaw(size, alignment, 0);
    const int c = KeptBlocks::ClassOf(size);
    if (void* kept = TheKeptBlocks().Take(c)) return kept;
    // The whole class's size at the class's alignment, so any request of the class fits it.
    return PassAllocateRaw(size_t{1} << c, static_cast<int>(kKeptAlignment),
                           static_cast<uintptr_t>(c - kFirstKeptClass + 1));
}

void PassFree(void* block) {
    const auto stored = reinterpret_cast<uintptr_t>(static_cast<void**>(block)[-1]);
    const uintptr_t tag = stored & kTagBits;
    if (tag != 0 && TheKeptBlocks().Give(block, static_cast<int>(tag) - 1 + kFirstKeptClass))
        return;
    std::free(reinterpret_cast<void*>(stored & ~kTagBits));
}

}  // namespace

void* Allocate(size_t size, int alignment) {
    if (alignment > 0 && static_cast<size_t>(alignment) <= kSlot) {
        if (size == sizeof(btDbvtNode))
            if (void* slot = ThePool().Take()) return slot;
        // A broadphase entry is made and freed each time a collider is switched on and off
        // (a weapon's hit box at every swing): a pair of slots, kept, rather than the heap.
        if (size == sizeof(btDbvtProxy))
            if (void* pair = ThePool().TakeJoined()) return pair;
    }
    return PassAllocate(size, alignment);
}

void Free(void* block) {
    if (!block) return;
    if (!ThePool().Give(block)) PassFree(block);
}

void* TakePair() {
    return ThePool().TakePair();
}

bool KeepsPassingBlocks() {
    return kKeep;
}

bool Holds(const void* block) {
    return block && ThePool().Holds(block);
}

void Use() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(&Allocate, &Free); });
}

}  // namespace engine::physics_detail::node_pool
