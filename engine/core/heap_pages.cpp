#include "engine/core/heap_pages.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define THARNVALE_HEAP_PAGES 1
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define THARNVALE_HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define THARNVALE_HEAP_REPLACED 1
#endif
#endif

namespace engine {

#if defined(THARNVALE_HEAP_PAGES) && !defined(THARNVALE_HEAP_REPLACED)

namespace {

// The heap grows by this much at a time: one advised range holds the whole game (its heap is
// tens of megabytes), and untouched pages cost nothing.
constexpr std::size_t kTopPad = std::size_t{512} << 20;
// Above the pad, so a free at the top never gives the range back.
constexpr std::size_t kTrimThreshold = std::size_t{1} << 30;
// Setting the pad stops the allocator raising its mapping threshold as it learns; this is
// the most it would raise it to on its own, so a large buffer freed and taken again every
// frame stays in the heap instead of being mapped and unmapped each time.
constexpr std::size_t kMapThreshold = std::size_t{32} << 20;
// Blocks asked for until the heap has grown by the pad.
constexpr std::size_t kProbeBlock = std::size_t{64} << 10;
constexpr int kMaxProbes = 64;

std::uintptr_t HeapEnd() {
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// Where the mapping holding `address` starts, from the process's own map; 0 if none does.
std::uintptr_t MappingStart(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-' && start <= address &&
            address < end)
            return start;
    }
    return 0;
}

}  // namespace

HeapPagesReport KeepHeapOnLargePages() {
    HeapPagesReport report;
    if (mallopt(M_TOP_PAD, static_cast<int>(kTopPad)) != 1 ||
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) != 1 ||
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapThreshold)) != 1) {
        report.why = "the allocator refused the heap's top pad";
        return report;
    }
    // The pad applies from the heap's next growth on: take blocks until it has grown.
    const std::uintptr_t before = HeapEnd();
    std::vector<void*> probes;
    probes.reserve(kMaxProbes);
    std::uintptr_t lowest = UINTPTR_MAX;
    while (HeapEnd() == before && static_cast<int>(probes.size()) < kMaxProbes) {
        void* block = std::malloc(kProbeBlock);
        if (!block) break;
        probes.push_back(block);
        lowest = std::min(lowest, reinterpret_cast<std::uintptr_t>(block));
    }
    for (void* block : probes) std::free(block);
    const std::uintptr_t end = HeapEnd();
    if (end == before || lowest == UINTPTR_MAX || lowest >= end) {
        report.why = "the heap did not grow where it could be advised";
        return report;
    }
    // From the heap's own start, so the blocks given back before the call are covered too.
    const std::uintptr_t start = MappingStart(lowest);
    if (start == 0) {
        report.why = "the heap is not in the process's map";
        return report;
    }
    if (madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0) {
        report.why = std::string("the kernel refused huge pages: ") + std::strerror(errno);
        return report;
    }
    report.advised = true;
    report.bytes = end - start;
    return report;
}

#else

HeapPagesReport KeepHeapOnLargePages() {
    HeapPagesReport report;
    report.why = "this build's allocator manages its own pages";
    return report;
}

#endif

}  // namespace engine
