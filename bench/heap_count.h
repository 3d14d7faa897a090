#pragma once
// How many heap blocks the process has asked for so far: every malloc, calloc, realloc and
// aligned allocation (operator new and the C libraries beneath the engine all come here).
// The count is the process's, all threads together. Under a sanitizer the allocator is the
// sanitizer's and nothing is counted: `HeapCountWorks()` says which.

#include <cstdint>

namespace bench {

std::uint64_t HeapAllocations();
bool HeapCountWorks();

}  // namespace bench
