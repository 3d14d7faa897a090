/*
 * Keeps resting objects in queues by template id and instantiates only when the front of a queue
 * yields nothing. An object cycles through Pop, use and ReturnPool, and its own ID picks the queue
 * it rejoins. Objects made for handing out are also listed in made_, which OutCount compares with
 * the queues; templates built by AskItem enter neither.
 */
#include "game/data/pool/pool_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace tharnvale {

PoolManager::PoolManager(engine::Engine& engine,
                         std::shared_ptr<const SubjectEntityStorage> storage)
    : engine_(engine), storage_(std::move(storage)) {}

SubjectEntity* PoolManager::Instantiate(int id, engine::Transform* parent) {
    const std::string* path = storage_ ? storage_->PathOf(id) : nullptr;
    if (!path) {
        engine::Log::Error("pool: no object template with id " + std::to_string(id));
        return nullptr;
    }
    engine::SceneObject* object = engine_.scenes().Instantiate(*path, parent);
    if (!object) return nullptr;
    auto* entity = object->GetComponent<SubjectEntity>();
    if (!entity) {
        engine::Log::Error("pool: template '" + *path + "' has no SubjectEntity at its root");
        // Without a SubjectEntity the caller gets null and could not release the object, so it is
        // removed here instead of being left in the scene.
        engine_.DestroyImmediate(object);
        return nullptr;
    }
    return entity;
}

SubjectEntity* PoolManager::Pop(int id) {
    SubjectEntity* entity = nullptr;
    auto queue = poolObjects.find(id);
    if (queue != poolObjects.end() && !queue->second.empty()) {
        entity = queue->second.front().get();
        queue->second.front() = {};
        queue->second.pop_front();
    }
    // Reached for an empty queue and also when the front reference was dead. That entry is already
    // dropped, and a new object is made even if live ones wait behind it.
    if (!entity) {
        entity = Instantiate(id, nullptr);
        if (entity) {
            // Filed under the object's own ID, the same key ReturnPool uses, so that OutCount
            // compares matching lists.
            made_[entity->ID].emplace_back(entity);
            ++instantiated_;
        }
    }
    if (entity) entity->transform().SetParent(nullptr);
    return entity;
}

// Scans the whole queue for this ID, so the cost grows with the number of objects resting there.
bool PoolManager::IsResting(const SubjectEntity& entity) const {
    auto it = poolObjects.find(entity.ID);
    return it != poolObjects.end() &&
           std::any_of(it->second.begin(), it->second.end(),
                       [&](const engine::Ref<SubjectEntity>& r) { return r.get() == &entity; });
}

bool PoolManager::ReturnPool(SubjectEntity& entity) {
    // A second return would later hand one object to two owners.
    if (IsResting(entity)) {
        engine::Log::Warning("pool: object returned twice: " + entity.gameObject().name());
        return false;
    }
    entity.Disable();
    poolObjects[entity.ID].push_back(engine::Ref<SubjectEntity>(&entity));
    return true;
}

void PoolManager::ClearPool() {
    for (auto& [id, queue] : poolObjects) {
        const size_t count = queue.size();
        for (size_t i = 0; i < count; ++i) {
            if (SubjectEntity* entity = queue.front().get()) engine_.Destroy(&entity->gameObject());
            queue.front() = {};
            queue.pop_front();
        }
    }
    poolObjects.clear();
}

SubjectEntity* PoolManager::AskItem(int id, engine::Transform& holder) {
    auto it = templates_.find(id);
    // A template destroyed since the last call reads empty and is built again below, replacing the
    // old entry.
    if (it != templates_.end() && it->second) return it->second.get();
    SubjectEntity* entity = Instantiate(id, &holder);
    if (entity) templates_[id] = entity;
    return entity;
}

size_t PoolManager::RestingCount(int id) const {
    auto it = poolObjects.find(id);
    return it == poolObjects.end() ? 0 : it->second.size();
}

size_t PoolManager::OutCount(int id) const {
    auto it = made_.find(id);
    if (it == made_.end()) return 0;
    // With five made, one destroyed and three resting, live is 4 and the result is 1. The queue
    // size also counts resting entries whose object has died, so resting can exceed live; the
    // comparison keeps the unsigned subtraction from wrapping.
    size_t live = 0;
    for (const engine::Ref<SubjectEntity>& r : it->second)
        if (r.get()) ++live;
    const size_t resting = RestingCount(id);
    return live > resting ? live - resting : 0;
}

}  // namespace tharnvale
