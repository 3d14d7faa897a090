// The C library's allocator stays the allocator: these entry points count, then hand the
// call to glibc's own functions of the same name, so the heap (and its large pages) is the
// one the game has.

#include "heap_count.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define THARNVALE_BENCH_HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define THARNVALE_BENCH_HEAP_REPLACED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(THARNVALE_BENCH_HEAP_REPLACED)

namespace {
std::atomic<std::uint64_t> allocations{0};
void Count() {
    allocations.fetch_add(1, std::memory_order_relaxed);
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
    return allocations.load(std::memory_order_relaxed);
}
bool HeapCountWorks() {
    return true;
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
}  // namespace bench

#endif
