// The C library's allocator stays the allocator: these entry points count, then hand the
// call to glibc's own functions of the same name, so the heap (and its large pages) is the
// one the game has.

#include "heap_count.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define THARNVALE_BENCH_HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define THARNVALE_BENCH_HEAP_REPLACED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(THARNVALE_BENCH_HEAP_REPLACED)

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {
// Each thread counts on a line of its own, with a plain load and store (only it writes
// there), and a read sums them all: a count every thread shared was one atomic add on a
// line all of them fought over, on every allocation. Threads are never given back their
// slot, so a finished thread's count stays in the sum; past the slots, threads share one.
constexpr int kCountSlots = 4096;
struct alignas(64) Slot {
    std::atomic<std::uint64_t> count{0};
};
std::array<Slot, kCountSlots> slots;
std::atomic<int> slotsTaken{0};
std::atomic<std::uint64_t> shared{0};
thread_local std::atomic<std::uint64_t>* mine = nullptr;

std::atomic<std::uint64_t>* MySlot() {
    if (mine) return mine;
    const int slot = slotsTaken.fetch_add(1, std::memory_order_relaxed);
    mine = slot < kCountSlots ? &slots[slot].count : &shared;
    return mine;
}

constexpr int kStackDepth = 24;
constexpr int kStacksKept = 8192;
struct Stack {
    std::array<void*, kStackDepth> frames;
    int depth;
};
std::array<Stack, kStacksKept> stacks;
std::atomic<int> stacksTaken{0};
std::atomic<bool> capturing{false};
thread_local bool inCapture = false;  // the unwinder may ask the heap itself

void Capture() {
    if (inCapture) return;
    const int slot = stacksTaken.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kStacksKept) return;
    inCapture = true;
    stacks[slot].depth = backtrace(stacks[slot].frames.data(), kStackDepth);
    inCapture = false;
}

void Count() {
    std::atomic<std::uint64_t>* count = MySlot();
    if (count == &shared)
        shared.fetch_add(1, std::memory_order_relaxed);
    else
        count->store(count->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (capturing.load(std::memory_order_relaxed)) Capture();
}
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    if (size != 0) Count();
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr && size != 0) return ENOMEM;
    *out = block;
    return 0;
}
}

namespace bench {
std::uint64_t HeapAllocations() {
    std::uint64_t sum = shared.load(std::memory_order_relaxed);
    const int taken = std::min(slotsTaken.load(std::memory_order_acquire), kCountSlots);
    for (int i = 0; i < taken; ++i) sum += slots[i].count.load(std::memory_order_relaxed);
    return sum;
}
bool HeapCountWorks() {
    return true;
}

void StartStackCapture() {
    void* warm[1];
    backtrace(warm, 1);  // the first call loads the unwinder, which asks the heap
    capturing = true;
}

void StopStackCapture() {
    capturing = false;
}

void PrintCapturedStacks(std::FILE* out) {
    const int taken = stacksTaken.load();
    const int kept = std::min(taken, kStacksKept);
    std::map<std::vector<void*>, int> seen;
    for (int i = 0; i < kept; ++i) {
        // Frames 0 and 1 are this file's own.
        const Stack& s = stacks[i];
        ++seen[std::vector<void*>(s.frames.begin() + std::min(2, s.depth),
                                  s.frames.begin() + s.depth)];
    }
    std::vector<std::pair<int, const std::vector<void*>*>> order;
    for (const auto& [frames, count] : seen) order.emplace_back(count, &frames);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(out, "heap stacks: %d blocks, %d kept, %zu distinct\n", taken, kept, order.size());
    for (const auto& [count, frames] : order) {
        std::fprintf(out, "== %d blocks\n", count);
        for (void* frame : *frames) {
            Dl_info info{};
            if (dladdr(frame, &info) != 0 && info.dli_fname != nullptr)
                // One byte back: a return address, looked up, names the line after the call.
                std::fprintf(out, "  %s 0x%zx\n", info.dli_fname,
                             static_cast<std::size_t>(static_cast<char*>(frame) -
                                                      static_cast<char*>(info.dli_fbase) - 1));
            else
                std::fprintf(out, "  ? %p\n", frame);
        }
    }
    stacksTaken = 0;
}
}  // namespace bench

#else

namespace bench {
std::uint64_t HeapAllocations() {
    return 0;
}
bool HeapCountWorks() {
    return false;
}
void StartStackCapture() {}
void StopStackCapture() {}
void PrintCapturedStacks(std::FILE*) {}
}  // namespace bench

#endif
