#pragma once
// Resting objects by template id, each queue first in, first out. Weapons, wear, effects and
// projectiles are reused instead of being made and destroyed during play.

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ring_queue.h"
#include "game/data/pool/subject_entity.h"
#include "game/data/storages/indexed_storages.h"

namespace engine {
class Engine;
class Transform;
}  // namespace engine

namespace tharnvale {

class PoolManager {
public:
    PoolManager(engine::Engine& engine, std::shared_ptr<const SubjectEntityStorage> storage);

    // The oldest resting object of template `id`, or a new instance when the queue is empty
    // or its oldest object has been destroyed meanwhile. The object comes back detached and
    // as it rested (inactive once returned); the caller enables and places it. Null for an
    // id outside the template list or a template without a SubjectEntity at its root.
    SubjectEntity* Pop(int id);
    // Disables the object and queues it under its own ID, whatever id it was popped with.
    // False (and nothing queued) for an object that already rests.
    bool ReturnPool(SubjectEntity& entity);
    // Destroys every resting object; objects in use are not touched.
    void ClearPool();

    // The template of `id` itself, built once under the inactive `holder` and never handed
    // out, for reading a template's settings.
    SubjectEntity* AskItem(int id, engine::Transform& holder);

    bool IsResting(const SubjectEntity& entity) const;
    size_t RestingCount(int id) const;
    // Objects of template `id` made for handing out that still live and do not rest: the
    // ones in use now. A body that returned every part leaves these where they were.
    size_t OutCount(int id) const;
    // How many objects the pool has made for handing out, all templates together; once the
    // pool is warm, a steady game adds none.
    size_t InstantiatedCount() const { return instantiated_; }
    const std::shared_ptr<const SubjectEntityStorage>& assetPoolObjectsStorage() const {
        return storage_;
    }

private:
    SubjectEntity* Instantiate(int id, engine::Transform* parent);

    engine::Engine& engine_;
    std::shared_ptr<const SubjectEntityStorage> storage_;
    // Rings rather than deques: an effect's object goes out and comes back every few swings,
    // and a deque moving along takes and frees a block every few dozen of them.
    std::map<int, engine::RingQueue<engine::Ref<SubjectEntity>>> poolObjects;
    std::map<int, engine::Ref<SubjectEntity>> templates_;
    // Every object made for handing out, by its own ID; destroyed ones read empty.
    std::map<int, std::vector<engine::Ref<SubjectEntity>>> made_;
    size_t instantiated_ = 0;
};

}  // namespace tharnvale
