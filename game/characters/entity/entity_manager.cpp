/*
 * Registers characters by guid and drives them through frame and physics steps, along with the
 * regeneration ticker and the subjects listed for fixed moves. Characters are made by the
 * functions in CharacterKinds, which an installer can replace. A leaving character is taken out of
 * the registry and the step lists before its Destroy runs, so code reached from there no longer
 * finds it. If that happens inside a step, StepScope holds back the deletion until the outermost
 * step has ended.
 */
#include "game/characters/entity/entity_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/component_registry.h"
#include "engine/core/time.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/entity/main_character_stand_in.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

namespace {

// Built on first use, so an installer running during static initialisation finds it ready.
CharacterKinds& KindsStore() {
    static CharacterKinds kinds;
    return kinds;
}

CharacterEntity* MakePlain(EntityManager& manager, const std::string& id) {
    return manager.CreateControlledEntities<CharacterEntity>(id);
}

// A scene ally acts by itself.
CharacterEntity* MakeAlly(EntityManager& manager, const std::string& id) {
    return manager.CreateControlledEntities<ControllableCharacter>(id);
}

CharacterEntity* MakeMainStandIn(EntityManager& manager, const std::string& id) {
    return manager.CreateControlledEntities<MainCharacterStandIn>(id);
}

// Fills what the installer left empty with the plain kinds (the player's character with its
// stand-in).
CharacterKinds Completed(CharacterKinds kinds) {
    if (!kinds.ally) kinds.ally = MakeAlly;
    if (!kinds.enemy) kinds.enemy = MakePlain;
    if (!kinds.mainCharacter) kinds.mainCharacter = MakeMainStandIn;
    return kinds;
}

}  // namespace

// Characters removed while a step runs are deleted when the outermost step ends.
struct EntityManager::StepScope {
    // Steps may nest: with depth 2 the inner scope's end leaves 1 and deletes nothing, the outer
    // one's leaves 0 and empties the list. Until then a removed character whose own method is
    // still on the call stack stays in memory.
    explicit StepScope(EntityManager& m) : manager(m) { ++manager.stepDepth_; }
    ~StepScope() {
        if (--manager.stepDepth_ == 0) manager.removedInStep_.clear();
    }
    EntityManager& manager;
};

// Replaces the whole set: a field left empty gets the default, not what an earlier call installed.
void EntityManager::SetCharacterKinds(CharacterKinds kinds) {
    KindsStore() = Completed(std::move(kinds));
}

const CharacterKinds& EntityManager::Kinds() {
    CharacterKinds& kinds = KindsStore();
    // Completed fills all three fields, so an empty ally means that nothing has been stored yet.
    if (!kinds.ally) kinds = Completed(std::move(kinds));
    return kinds;
}

// --- lifecycle ---

void EntityManager::Awake() {
    EntityManagerHooks::Install(this);
}

void EntityManager::OnDestroy() {
    // Before the hooks are taken down, so they still point here while the characters are
    // destroyed.
    ClearCharacters();
    // Another manager may have installed itself since; its entry must stay.
    if (EntityManagerHooks::Current() == this) EntityManagerHooks::Install(nullptr);
}

void EntityManager::Update() {
    FrameStep(engine::Time::deltaTime());
}

void EntityManager::FixedUpdate() {
    PhysicsStep();
}

// --- registry ---

void EntityManager::RemoveControlledEntity(const std::string& entityGuid) {
    auto it = controlledEntities.find(entityGuid);
    if (it != controlledEntities.end()) Unregister(it);
}

void EntityManager::Unregister(
    std::map<std::string, std::unique_ptr<CharacterEntity>>::iterator it) {
    // A copy, because erasing the entry destroys the key that is still compared below.
    const std::string id = it->first;
    std::unique_ptr<CharacterEntity> character = std::move(it->second);
    // Erased before Destroy, so a second removal of the same id from within it finds nothing to
    // do.
    controlledEntities.erase(it);
    // A placement whose NPC leaves by another way than streaming forgets its body before the
    // body goes back to the pool (see the header).
    for (size_t i = 0; i < spawned.size(); ++i)
        if (spawned[i] && trackedGuidEntities[i] == id) ForgetTrackedBody(i);
    std::erase(fUpdatableEntities, character.get());
    regenTicker_.RemoveTickElements(character->StatComponent);
    character->Destroy();
    // Outside a step the character is deleted when this function returns.
    if (stepDepth_ > 0) removedInStep_.push_back(std::move(character));
}

void EntityManager::ClearCharacters() {
    // The tracking lists share one index per placement, so they are emptied together.
    pointRequirSpawn.clear();
    trackedTransformEntities.clear();
    trackedGuidEntities.clear();
    spawned.clear();
    lastTrackedPositions_.clear();
    hasTemplate_.clear();
    placementIds_.clear();
    fUpdatableEntities.clear();
    regenTicker_.Clear();
    // The subjects outlive the list. With their count at 0, a later RemoveSubjectForFixedMove
    // returns at once.
    for (const Moving& m : updatableSubjectEntities)
        if (SubjectEntity* s = m.subject.get()) s->movingListings = 0;
    updatableSubjectEntities.clear();
    movingHoles_ = 0;
    // Destroy overrides may reach the registry: work on what was registered when this began.
    std::map<std::string, std::unique_ptr<CharacterEntity>> leaving;
    leaving.swap(controlledEntities);
    for (auto& [id, character] : leaving) {
        for (BaseTickElement& element : character->StatComponent.BaseTickElements) {
            regenTicker_.RemoveTickElement(element);
            element.Changed.Clear();
        }
        character->Destroy();
    }
    // Otherwise the local map deletes them on return.
    if (stepDepth_ > 0)
        for (auto& [id, character] : leaving) removedInStep_.push_back(std::move(character));
}

CharacterEntity* EntityManager::GetCharacterEntity(const std::string& entityGuid) const {
    auto it = controlledEntities.find(entityGuid);
    return it == controlledEntities.end() ? nullptr : it->second.get();
}

bool EntityManager::ENTITY_EXIST(const std::string& guid) const {
    return controlledEntities.contains(guid);
}

SkinComponent* EntityManager::GetSkinComponent(const std::string& entityGuid) const {
    CharacterEntity* character = GetCharacterEntity(entityGuid);
    return character ? character->SkinComponent.get() : nullptr;
}

// The reference belongs to the character and is good only while it exists; an unknown guid gets a
// shared empty list.
const std::vector<int>& EntityManager::GetDefence(const std::string& GUID) const {
    static const std::vector<int> kNone;
    CharacterEntity* character = GetCharacterEntity(GUID);
    return character ? character->StatComponent.Defence : kNone;
}

// An unknown guid counts as local.
bool EntityManager::Local(const std::string& ownerGUID) const {
    CharacterEntity* character = GetCharacterEntity(ownerGUID);
    return !character || character->InfoComponent.Local;
}

// A subject may be listed several times; movingSlot then names the newest listing and
// movingListings counts them.
void EntityManager::AddSubjectForFixedMove(SubjectEntity& subject) {
    subject.movingSlot = updatableSubjectEntities.size();
    updatableSubjectEntities.push_back({&subject, &subject});
    ++subject.movingListings;
}

void EntityManager::RemoveSubjectForFixedMove(SubjectEntity& subject) {
    if (subject.movingListings <= 0) return;
    // Both must match: a new object can sit at the address of a destroyed one, whose reference
    // then reads as null.
    const auto listing = [&subject](const Moving& m) {
        return m.address == &subject && m.subject.get() == &subject;
    };
    Moving* entry = nullptr;
    // One listing: its slot, if it still holds. More: the first goes, so the ones that stay
    // keep the order they were listed in.
    if (subject.movingListings == 1 && subject.movingSlot < updatableSubjectEntities.size() &&
        listing(updatableSubjectEntities[subject.movingSlot])) {
        entry = &updatableSubjectEntities[subject.movingSlot];
    } else {
        const auto it =
            std::find_if(updatableSubjectEntities.begin(), updatableSubjectEntities.end(), listing);
        if (it == updatableSubjectEntities.end()) return;
        entry = &*it;
    }
    // The entry becomes a hole instead of being erased, since this may run inside the loop of
    // PhysicsStep. Removing slot 1 of three leaves the others at 0 and 2.
    entry->address = nullptr;
    entry->subject.reset();
    ++movingHoles_;
    --subject.movingListings;
}

// --- steps ---

void EntityManager::FrameStep(float deltaTime) {
    StepScope scope(*this);
    // Going by index lets the list grow during the loop; iterators could be invalidated.
    for (size_t i = 0; i < fUpdatableEntities.size(); ++i)
        fUpdatableEntities[i]->ExecuteUpdate(deltaTime);
}

void EntityManager::PhysicsStep() {
    StepScope scope(*this);
    // Regeneration comes first, so characters act on this step's values; the subjects move after
    // the characters.
    regenTicker_.Tick();
    for (size_t i = 0; i < fUpdatableEntities.size(); ++i) fUpdatableEntities[i]->ExecutePhysic();
    if (movingHoles_ > 0) {
        // Done before the loop, never during it, and in order: entries at 0 and 2 become 0 and 1.
        std::erase_if(updatableSubjectEntities, [](const Moving& m) { return !m.address; });
        movingHoles_ = 0;
    }
    for (size_t i = 0; i < updatableSubjectEntities.size(); ++i)
        // An object destroyed with its scene while listed is passed over.
        if (SubjectEntity* subject = updatableSubjectEntities[i].subject.get()) {
            // Closing the holes moved the listings: each learns its place as it moves.
            subject->movingSlot = i;
            subject->FixedMove();
        }
    CheckSqrCE();
}

ENGINE_COMPONENT(EntityManager);

}  // namespace tharnvale
