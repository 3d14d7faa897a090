#include "engine/core/object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int64_t> nextInstanceId{4};
}

EngineObject::EngineObject()
    : instanceId_(nextInstanceId.fetch_add(4)), life_(std::make_shared<LifeFlag>()) {}

EngineObject::~EngineObject() {
    life_->alive = false;
}

}  // namespace engine
