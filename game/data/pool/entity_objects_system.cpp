/*
 * Looks up game definitions and moves pooled objects between play and rest. Init has to run first:
 * until then an item look-up is empty, Pop and AskItem log an error and give null, and a returned
 * object is ignored. PoolManager does the queueing; this side handles the scene tree, sending
 * lodged objects home before it parks their holder under its own node.
 */
#include "game/data/pool/entity_objects_system.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace tharnvale {

void EntityObjectsSystem::Init(const GameData& data) {
    subjects_ = data.SubjectEntityStorage;
    items_ = data.MetaItemStorage;
    hairs_ = data.HairStorage;
    specials_ = data.SpecialStorage;
    spells_ = data.SpellsStorage;
    // Built after subjects_ is set, since the pool takes its template list from that member.
    pool_ = std::make_unique<PoolManager>(gameObject().engine(), subjects_);
}

std::shared_ptr<const MetaItemObject> EntityObjectsSystem::GetMetaItem(std::uint32_t id) const {
    return items_ ? items_->GetMetaItem(id) : nullptr;
}

std::shared_ptr<const MetaSpell> EntityObjectsSystem::GetMetaSpell(int id) const {
    return RecordAt(spells_, &SpellsStorage::Spells, id);
}

std::shared_ptr<const MetaHair> EntityObjectsSystem::GetMetaHair(int id) const {
    return RecordAt(hairs_, &HairStorage::Hairs, id);
}

std::shared_ptr<const MetaSpecialObject> EntityObjectsSystem::GetMetaSpecialObject(int id) const {
    return RecordAt(specials_, &SpecialStorage::SpecialObjects, id);
}

std::vector<MetaHair> EntityObjectsSystem::GetGenderMetaHairs(int genderChar) const {
    std::vector<MetaHair> out;
    if (hairs_)
        for (const MetaHair& hair : hairs_->Hairs)
            if (hair.Gender == genderChar) out.push_back(hair);
    return out;
}

std::vector<MetaSpecialObject> EntityObjectsSystem::GetGenderMetaSpecialObjects(
    int specialSlot, int genderChar) const {
    std::vector<MetaSpecialObject> out;
    if (specials_)
        for (const MetaSpecialObject& special : specials_->SpecialObjects)
            if (special.Gender == genderChar && special.Slot == specialSlot) out.push_back(special);
    return out;
}

const MetaItemStorage& EntityObjectsSystem::Items() const {
    // A function-local static gives callers a reference that stays valid even when there is no
    // storage to refer to.
    static const MetaItemStorage kNone;
    return items_ ? *items_ : kNone;
}

SubjectEntity* EntityObjectsSystem::Pop(int id) {
    if (!pool_) {
        engine::Log::Error("EntityObjectsSystem: Pop before Init");
        return nullptr;
    }
    return pool_->Pop(id);
}

SubjectEntity* EntityObjectsSystem::AskItem(int id) {
    if (!pool_) {
        engine::Log::Error("EntityObjectsSystem: AskItem before Init");
        return nullptr;
    }
    return pool_->AskItem(id, TemplateHolder());
}

bool EntityObjectsSystem::IsSubject(const engine::Component& c) {
    // For a polymorphic object typeid yields the dynamic type, so a derived weapon or effect class
    // gets its own cache entry. Comparing addresses is enough here: a type seen through a second
    // type_info would merely be cast and stored once more.
    const std::type_info* type = &typeid(c);
    for (const auto& [known, subject] : subjectTypes_)
        if (known == type) return subject;
    const bool subject = dynamic_cast<const SubjectEntity*>(&c) != nullptr;
    subjectTypes_.emplace_back(type, subject);
    return subject;
}

bool EntityObjectsSystem::HoldsSubject(const engine::Transform& root) {
    // The walk starts at the children, so the returned object's own SubjectEntity does not count.
    // It goes depth first and stops at the first hit.
    for (const engine::Transform* child : root.children()) {
        for (const auto& c : child->gameObject().components())
            if (IsSubject(*c)) return true;
        if (HoldsSubject(*child)) return true;
    }
    return false;
}

// Recursion empties nested holders from the inside out. With an effect stuck in an arrow stuck in
// a body, the body's list names both; returning the arrow sends the effect home first, and when
// the loop reaches the effect, IsResting skips it. Objects with a negative ID belong to no
// template and stay attached.
void EntityObjectsSystem::ReturnToPool(SubjectEntity* subjectEntity) {
    if (!subjectEntity || !pool_) return;
    if (pool_->IsResting(*subjectEntity)) {
        engine::Log::Warning("pool: object returned twice: " + subjectEntity->gameObject().name());
        return;
    }
    // What is lodged in it goes back to its own pool first, never resting inside another
    // pooled object. Most returns have nothing lodged: a look at the children, without a
    // list, tells.
    if (HoldsSubject(subjectEntity->transform()))
        for (SubjectEntity* lodged :
             subjectEntity->gameObject().GetComponentsInChildren<SubjectEntity>(true))
            if (lodged != subjectEntity && lodged->ID >= 0 && lodged->ReturnsWithHolder() &&
                !pool_->IsResting(*lodged))
                ReturnToPool(lodged);
    subjectEntity->Disable();
    pool_->ReturnPool(*subjectEntity);
    // Reparenting takes the object out of whatever held it, so it no longer moves or dies with
    // that holder while it rests.
    subjectEntity->transform().SetParent(&transform());
}

void EntityObjectsSystem::ClearPool() {
    if (pool_) pool_->ClearPool();
}

engine::Transform& EntityObjectsSystem::TemplateHolder() {
    // Created on the first request and reused afterwards; if the node has been destroyed, the
    // reference reads empty and a new one is made.
    if (!templateHolder_) {
        // Templates are read, never run: under an inactive node none of their hooks fire.
        engine::SceneObject& holder =
            gameObject().engine().CreateObject("(object templates)", &transform());
        holder.SetActive(false);
        templateHolder_ = &holder;
    }
    return templateHolder_->transform();
}

ENGINE_COMPONENT(EntityObjectsSystem);

}  // namespace tharnvale
