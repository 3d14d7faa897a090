#pragma once
// Small blocks kept for reuse by the thread that freed them: the frames of routines and
// their tasks. A fight starts a routine for every swing, hit and spark, so without this each
// of them was two trips to the heap. A block goes back to the list of its size class (64
// bytes apart, up to kLargestRecycled) and the next request of that class takes it; larger
// blocks, and frees past a class's cap, go straight to the heap. A class that runs dry makes
// as many blocks again as it has made so far (within the cap), kept for the next ones. What
// a thread keeps is given back when the thread ends.
//
// Under AddressSanitizer every block goes to the heap, so a frame used after its routine
// ended is still caught.

#include <cstddef>
#include <memory>
#include <new>

namespace engine {

inline constexpr std::size_t kLargestRecycled = 4096;
inline constexpr std::size_t kRecycledPerClass = 1024;

void* RecycledAllocate(std::size_t size);
void RecycledFree(void* block, std::size_t size) noexcept;
// Blocks this thread keeps now, of all classes, and whether this build keeps any (for tests).
std::size_t RecycledKept();
bool BlocksAreRecycled();

// For std::allocate_shared: the control block and its object come from the recycler.
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(RecycledAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RecycledFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
