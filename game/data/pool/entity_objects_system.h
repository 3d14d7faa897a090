#pragma once
// The one component that answers look-ups into the item, spell, hair and head-object storages
// and hands out and takes back pooled objects. Its own node is the parent of every object that
// rests in the pool; routines that belong to no character run on it.

#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "game/base/singleton.h"
#include "game/data/pool/pool_manager.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

class EntityObjectsSystem : public Singleton<EntityObjectsSystem> {
public:
    // Takes the five storages and builds the pool over the template list; once at start.
    void Init(const GameData& data);

    // The first definition with that id, by a linear scan in storage order; empty for none.
    std::shared_ptr<const MetaItemObject> GetMetaItem(std::uint32_t id) const;
    // By index; empty outside the storage.
    std::shared_ptr<const MetaSpell> GetMetaSpell(int id) const;
    std::shared_ptr<const MetaHair> GetMetaHair(int id) const;
    std::shared_ptr<const MetaSpecialObject> GetMetaSpecialObject(int id) const;
    // New lists in storage order.
    std::vector<MetaHair> GetGenderMetaHairs(int genderChar) const;
    std::vector<MetaSpecialObject> GetGenderMetaSpecialObjects(int specialSlot,
                                                               int genderChar) const;
    // The item storage itself, for building and reading item instances; empty before Init.
    const MetaItemStorage& Items() const;

    SubjectEntity* Pop(int id);
    SubjectEntity* AskItem(int id);
    // Disables the object, queues it under its own ID and parents it under this node. An
    // object that already rests is left alone.
    void ReturnToPool(SubjectEntity* subjectEntity);
    void ClearPool();

    PoolManager* poolManager() { return pool_.get(); }

private:
    // Whether a SubjectEntity sits anywhere below `root` (not on it).
    bool HoldsSubject(const engine::Transform& root);
    // Whether the component is a SubjectEntity, asked once per component type: every return
    // looks at each component below the returned object.
    bool IsSubject(const engine::Component& c);
    engine::Transform& TemplateHolder();

    std::shared_ptr<const SubjectEntityStorage> subjects_;
    std::shared_ptr<const MetaItemStorage> items_;
    std::shared_ptr<const HairStorage> hairs_;
    std::shared_ptr<const SpecialStorage> specials_;
    std::shared_ptr<const SpellsStorage> spells_;
    std::unique_ptr<PoolManager> pool_;
    engine::Ref<engine::SceneObject> templateHolder_;
    std::vector<std::pair<const std::type_info*, bool>> subjectTypes_;
};

}  // namespace tharnvale
