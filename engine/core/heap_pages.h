#pragma once
// The heap on large pages. Hundreds of characters are tens of thousands of small objects
// spread over the heap; on 4 KB pages nearly every object a step touches costs its own
// address-translation miss, on 2 MB pages a whole character shares a few. Called once, first
// thing in the process, before the heap has grown.

#include <cstddef>
#include <string>

namespace engine {

struct HeapPagesReport {
    bool advised = false;   // the kernel took the request for the heap's range
    std::size_t bytes = 0;  // how much of the heap's address range it covers
    std::string why;        // when not advised: what refused
};

// Reserves room at the heap's top so that it grows by large steps and is never handed back
// (a range handed back and taken again would come back on small pages), and asks the kernel
// to back that range with transparent huge pages. Harmless where the system or the allocator
// says no: the heap stays as it was and the report says why.
HeapPagesReport KeepHeapOnLargePages();

}  // namespace engine
