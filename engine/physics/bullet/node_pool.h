#pragma once
// Where Bullet's broadphase tree nodes live. Bullet takes each node from its aligned
// allocator on its own: a 56-byte node in a 96-byte heap block, so half of them straddle two
// cache lines, and a walk down a tree too big for the cache pays for both. Through Bullet's
// allocation hook, every block of exactly a node's size comes from 64-byte slots of large
// chunks instead: each node on one line, and the nodes of a tree laid out in walk order
// (LayeredBroadphase::LayOutInWalkOrder) side by side. Engine-internal.
//
// Every other block passes through, made and freed as Bullet's own allocator does, so a block
// Bullet made before the hook was set is freed right after; but one of up to 64 KB is made at
// the full size of its power-of-two class, and a few of each class freed are kept for the next
// request of the class (not under AddressSanitizer): Bullet takes and frees such arrays at
// every rebuild of a tree. The hook is Bullet's and so
// is process-wide; the pool behind it is shared by every world and locked, since Bullet
// objects may be made and freed on any thread. Slots freed go back to the pool, not to the
// system: the next tree's nodes take them.
//
// A broadphase entry (`btDbvtProxy`, made and freed whenever a collider is switched on and
// off) takes two slots side by side as one block, freed together.
//
// Each slot has a line of its own beside it (LineOf), for a copy of what a walk reads of the
// node (tree_mirror.h): the pool never touches it.

#include <cstddef>

namespace engine::physics_detail::node_pool {

// Sets the hook, once per process; the broadphase does it when made. Slots are handed out
// lowest first, so nodes taken one after another lie in a run.
void Use();

// The hook's two ends, for tests.
void* Allocate(size_t size, int alignment);
void Free(void* block);
// Two slots side by side, each a block Free takes back on its own; null when the system has
// no memory left.
void* TakePair();
// Whether `block` is one of the pool's slots.
bool Holds(const void* block);
// Whether freed blocks that pass through are kept for reuse in this build (for tests).
bool KeepsPassingBlocks();

inline constexpr size_t kSlot = 64;
inline constexpr size_t kLineOffset = 64 * 1024;

// The 64-byte line that belongs to the slot `slot` (one Holds says is a slot).
inline void* LineOf(const void* slot) {
    return static_cast<char*>(const_cast<void*>(slot)) + kLineOffset;
}

}  // namespace engine::physics_detail::node_pool
