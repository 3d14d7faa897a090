#pragma once
// How many heap blocks the process has asked for so far: every malloc, calloc, realloc and
// aligned allocation (operator new and the C libraries beneath the engine all come here).
// The count is the process's, all threads together (each counts apart; a read sums them,
// exact once the threads' work is done). Under a sanitizer the allocator is the
// sanitizer's and nothing is counted: `HeapCountWorks()` says which.
//
// To find where a count comes from: between `StartStackCapture()` and `StopStackCapture()`
// (as many stretches as wanted) the call stack of each block asked for is kept, up to a
// fixed number, in storage of its own, so capturing asks the heap for nothing.
// `PrintCapturedStacks()` writes each distinct stack once with how often it was seen, most
// frequent first, as module and offset lines for addr2line (`addr2line -C -f -i -e MODULE
// OFFSET`), and forgets them.

#include <cstdint>
#include <cstdio>

namespace bench {

std::uint64_t HeapAllocations();
bool HeapCountWorks();

void StartStackCapture();
void StopStackCapture();
void PrintCapturedStacks(std::FILE* out);

}  // namespace bench
