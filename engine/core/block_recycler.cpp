#include "engine/core/block_recycler.h"

#include "engine/core/address_sanitizer.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr bool kRecycle = !kAddressSanitized;

constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = kLargestRecycled / kClassBytes;

// A kept block holds the link to the next one of its class.
struct FreeBlock {
    FreeBlock* next;
};

struct ThreadLists {
    std::array<FreeBlock*, kClasses> heads{};
    std::array<std::size_t, kClasses> counts{};
    std::array<std::size_t, kClasses> made{};  // blocks of the class ever made

    ~ThreadLists() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeBlock* block = heads[c]) {
                heads[c] = block->next;
                ::operator delete(block, (c + 1) * kClassBytes);
            }
        }
    }
};

ThreadLists& Lists() {
    thread_local ThreadLists lists;
    return lists;
}

// The class of a size; sizes within one class share their blocks, so a block is always made
// at its class's full size.
std::size_t ClassOf(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes - 1;
}

}  // namespace

void* RecycledAllocate(std::size_t size) {
    if (!kRecycle || size == 0 || size > kLargestRecycled) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    ThreadLists& lists = Lists();
    if (FreeBlock* block = lists.heads[c]) {
        lists.heads[c] = block->next;
        --lists.counts[c];
        return block;
    }
    // Dry: more of the class are out at once than ever before. As many again as it has made
    // are made now (up to the cap), so the crowd's next rise finds them kept rather than
    // asking the heap at every new height, as a vector doubles ahead of its need.
    const std::size_t ahead = std::min(lists.made[c], kRecycledPerClass - lists.counts[c]);
    for (std::size_t i = 0; i < ahead; ++i) {
        auto* spare = static_cast<FreeBlock*>(::operator new((c + 1) * kClassBytes));
        spare->next = lists.heads[c];
        lists.heads[c] = spare;
        ++lists.counts[c];
    }
    lists.made[c] += ahead + 1;
    return ::operator new((c + 1) * kClassBytes);
}

void RecycledFree(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (!kRecycle || size == 0 || size > kLargestRecycled) return ::operator delete(block, size);
    const std::size_t c = ClassOf(size);
    ThreadLists& lists = Lists();
    if (lists.counts[c] >= kRecycledPerClass)
        return ::operator delete(block, (c + 1) * kClassBytes);
    auto* kept = static_cast<FreeBlock*>(block);
    kept->next = lists.heads[c];
    lists.heads[c] = kept;
    ++lists.counts[c];
}

std::size_t RecycledKept() {
    std::size_t kept = 0;
    for (std::size_t count : Lists().counts) kept += count;
    return kept;
}

bool BlocksAreRecycled() {
    return kRecycle;
}

}  // namespace engine
