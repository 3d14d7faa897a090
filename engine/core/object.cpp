#include "engine/core/object.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace engine {
namespace {
std::atomic<int64_t> nextInstanceId{4};

// Every handle reads its target's flag at each use, so where the flags lie decides how many
// cache lines a pass over many objects reads besides the objects themselves. One allocation
// each scatters them between the objects; handed out of shared blocks in the order objects
// are made, the flags of one body's parts (made together) share a line or two. A block is
// freed with the last object or handle that names any flag in it.
constexpr size_t kFlagsPerBlock = 64;
struct alignas(64) FlagBlock {
    std::array<LifeFlag, kFlagsPerBlock> flags;
};

std::shared_ptr<LifeFlag> NewLifeFlag() {
    // The block being handed out, per thread: an allocation cache, never read for anything
    // but the next flag.
    thread_local std::shared_ptr<FlagBlock> block;
    thread_local size_t used = kFlagsPerBlock;
    if (used == kFlagsPerBlock) {
        block = std::make_shared<FlagBlock>();
        used = 0;
    }
    return std::shared_ptr<LifeFlag>(block, &block->flags[used++]);
}
}  // namespace

EngineObject::EngineObject() : instanceId_(nextInstanceId.fetch_add(4)), life_(NewLifeFlag()) {}

EngineObject::~EngineObject() {
    life_->alive = false;
}

}  // namespace engine
