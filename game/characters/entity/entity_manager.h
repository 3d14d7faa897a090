#pragma once
// The world's character manager: it owns every character under its character id, runs them
// once per frame and once per physics step, ticks their resources, moves the registered
// moving objects, streams the NPCs of the current world in and out by their squared distance
// to the tracking point, creates NPCs from placements and templates, and applies the actions
// that name a character by id (entity_manager_receivers.cpp).
//
// Character ids: the player's characters are GUIDs (36 characters); a placed NPC is its
// placement's key followed by the placement's index in decimal ("Villager3"); an NPC made
// from a template is the key followed by "boss". Two placements whose ids would read the same
// ("K1" at 2 and "K" at 12) keep the first's id and give the later one key + "#" + index
// (more "#" while still taken), with a warning; unambiguous ids never change.
//
// Registry invariants: a character is in the update list exactly when it is in the map, and
// its four tick elements are in the ticker from registration until removal; removal always
// ends with the character's Destroy. The map owns the characters; a character removed while a
// loop runs is destroyed at once and deleted once the step ends, so a character may remove
// itself from inside its own step.
//
// Frame step: ExecuteUpdate(frame time) of each character in update order. Physics step, in
// this order: the ticker; ExecutePhysic of each character; FixedMove of each moving object;
// streaming. Both loops index the list and re-read its length at every step: a character
// registered during the loop runs in the same pass; a removal shifts the later entries down,
// so the one after a removed entry is skipped in that pass.
//
// Streaming (once per physics step, after everything moved):
//  1. each placement not spawned whose position is strictly nearer than enableDistance
//     (squared) to the tracking point is created and marked spawned;
//  2. then each spawned placement whose NPC is strictly farther than disableDistance
//     (squared) is marked not spawned and its NPC removed.
// An NPC is judged where its body is; one that left the registry (removed by a peer) or gave
// its body back is judged where it was last seen, so the placement forgets the body and
// comes back only after the player went out of range and returned. A placement whose key has
// no template is never marked spawned (a warning names it when the world is tracked).
//
// The kinds of character it makes for placements and templates (scene allies, NPCs, the
// player's character) are set by the code that defines them (SetCharacterKinds); until then
// every kind is a plain CharacterEntity, except the player's character, a stand-in that runs
// its timed statuses (main_character_stand_in.h).
//
// A scene manager: it lives in the scene it was found or made in. Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/base/singleton.h"
#include "game/characters/entity/character_entity.h"
#include "game/characters/entity_manager_hooks.h"
#include "game/characters/stats/regen_ticker.h"
#include "game/data/model/npc_data.h"

namespace tharnvale {

struct NPCB;
struct NPCConstructor;
class SubjectEntity;
class EntityWrapper;
struct SpellDefine;

// Where a placed enemy was put: what the NPC brain takes from its placement.
struct NpcPlacement {
    const std::vector<engine::Vector3>* patrolPoints = nullptr;  // null: no patrol
    engine::Vector3 spawnPoint;
};

class EntityManager;

struct CharacterKinds {
    using Make = std::function<CharacterEntity*(EntityManager&, const std::string& id)>;
    // Create-or-get under the id; null when the id is taken by another kind.
    Make ally;
    Make enemy;
    Make mainCharacter;
    // Gives a new enemy its brain: its template, whether the template brings an animator
    // controller, and its placement (null for one made from a template).
    std::function<void(CharacterEntity&, const NPCData&, bool hasAnimator, const NpcPlacement*)>
        setUpEnemy;
};

class EntityManager final : public Singleton<EntityManager>, public IEntityManagerHooks {
public:
    static constexpr float kEnableDistance = 2890;
    static constexpr float kDisableDistance = 3420;
    // A scene ally's navigator sits this high above the point ahead of it.
    static constexpr float kAllyNavigatorHeight = 1.5f;

    // --- registry ---
    template <class T>
    T* CreateControlledEntities(const std::string& entityGuid);
    template <class T>
    T* CreateControlledEntities(const std::string& entityGuid,
                                std::shared_ptr<CharacterWrapperData> wrapperData,
                                bool markTest = false);
    void RemoveControlledEntity(const std::string& entityGuid);
    void ClearCharacters();
    CharacterEntity* GetCharacterEntity(const std::string& entityGuid) const;
    bool ENTITY_EXIST(const std::string& guid) const;
    // Null for an id that is not registered (or a character without a body).
    SkinComponent* GetSkinComponent(const std::string& entityGuid) const;
    // Empty for an id that is not registered. The character's own, read at every hit: valid
    // until its defence changes or it leaves.
    const std::vector<int>& GetDefence(const std::string& GUID) const;
    bool Local(const std::string& ownerGUID) const;
    void AddSubjectForFixedMove(SubjectEntity& subject) override;
    void RemoveSubjectForFixedMove(SubjectEntity& subject) override;
    bool IsLocalCharacter(const std::string& ownerGuid) const override { return Local(ownerGuid); }

    // --- steps ---
    void FrameStep(float deltaTime);
    void PhysicsStep();

    // --- NPC streaming and creation ---
    static void SetNpcAssets(std::shared_ptr<const NPCB> layout,
                             std::shared_ptr<const NPCConstructor> constructor);
    static const std::shared_ptr<const NPCB>& NpcLayoutAsset() { return npcLayout_; }
    static const std::shared_ptr<const tharnvale::NPCConstructor>& NpcTemplates() {
        return npcConstructor_;
    }
    void SetEntitiesTracking(int numberSceneBuild);
    void SetTrackingPoint(engine::Transform* point);
    engine::Transform* trackingPoint() const;
    void CheckSqrCE();
    void EnableFromTracking(int ind);
    void DisableFromTracking(int ind);
    // False when nothing was created (no template for the key).
    bool CreateEntityFromSceneBuild(int i);
    void CreateNPCsFromSceneBuildNumber(int numberSceneBuild);
    CharacterEntity* CreateMob(const std::string& key, const engine::Vector3& position,
                               const engine::Vector3& euler);

    static void SetCharacterKinds(CharacterKinds kinds);
    static const CharacterKinds& Kinds();

    // --- actions by character id; an id that is not registered is ignored ---
    void ExecuteParry(const std::string& guid);
    void ExecuteRoll(const std::string& guid, float forward, float side);
    void ExecuteAttack(const std::string& guid, int attackNum);
    void ExecuteSealedSpell(const std::string& guid, int attackNum);
    void ExecuteWallBreak(const std::string& guid);
    void WalkBreaked(const std::string& guid) { ExecuteWallBreak(guid); }
    void ExecuteSprintAttack(const std::string& guid);
    void ExecuteDodgeAttack(const std::string& guid);
    void ExecuteBlock(const std::string& guid, bool enabled);
    void SetWeapon(const std::string& guid, std::uint32_t id, int state);
    void HPChanged(const std::string& guid, float percent);
    void ExecuteSpell(const std::string& guid, int id);
    EffectObject* RealiseSpell(const std::string& guid, int id, const engine::Vector3& v,
                               const engine::Quaternion& kyda);
    EffectObject* ArmRealiseSpell(const std::string& guid, int id, bool sub);
    void SetCollisionEffect(const std::string& guid, int collisedPrefabId);
    void SetCollisionOnMainEffect(int collisedPrefabId);
    void SetRestore(const std::string& guid, std::span<const int> values);
    void SetDamage(const std::string& guid, const std::string& sender, int damage, int disBalance,
                   const engine::Vector3& closedPoint);
    void AddHate(const std::string& guid, const std::string& sender, int val);
    void SetDisbalance(const std::string& guid, float time, bool forward);
    void RotateWhenMoving(const std::string& guid, float angleComparison);
    void PrepareNuke(const std::string& guid);
    void ShotNuke(const std::string& guid, const engine::Vector3& start,
                  const engine::Vector3& forward);
    void SetWearState(const std::string& guid, int i, int state);
    SkinWearObject* SetWear(const std::string& guid, std::uint32_t id, int state);
    void UnEquipWeapon(const std::string& guid);
    void UnEquipWear(const std::string& guid, int slotIndex);
    void Death(const std::string& guid);
    void ExecuteHealing(const std::string& guid);
    void Ressurected(const std::string& guid);
    void Resed(const std::string& guid);
    void LockTarget(const std::string& guid, const std::string& lookTo);
    void Landing(const std::string& guid);
    void HardLanding(const std::string& guid);
    void Falling(const std::string& guid);

    // --- spell effects (entity_manager_spells.cpp) ---
    // Each effect definition of the spell, in order, over the wrappers a sphere found; then
    // the list is emptied.
    void ApplyDefinitionSpell(const std::string& senderGUID, bool selfAlly,
                              std::vector<EntityWrapper*>& wrappers,
                              const std::shared_ptr<const MetaSpell>& metaSpell);
    // Each effect definition, in order, on the one body a hand-carried box touched.
    void ApplyDefinitionSpell(const std::string& senderGUID, bool selfAlly, EntityWrapper& wrapper,
                              const std::shared_ptr<const MetaSpell>& metaSpell);
    void RealiseSpellDefine(const std::string& senderGUID, bool selfAlly, EntityWrapper& wrapper,
                            const std::shared_ptr<const MetaSpell>& metaSpell, int index);
    void RealiseSpellDefine(const std::string& senderGUID, bool selfAlly,
                            const std::vector<EntityWrapper*>& wrappers,
                            const std::shared_ptr<const MetaSpell>& metaSpell, int index);
    // One effect definition from the caster on the target; both must be registered.
    void RealiseSpellDefineSegment(const std::string& casterGUID, const SpellDefine& define,
                                   const std::string& targetGUID,
                                   const std::shared_ptr<const MetaSpell>& metaSpell, int index);

    // --- room hooks, over every character in update order ---
    void PrepareAllSync();
    void SetAllSyncWhatWeWantedLocaly();
    void PrepareAllOffline();
    void DoForOffline();
    void ClearCustomStr(const std::string& cashedGUID);
    void SetStreamComponentForCharacter(const std::string& guid, StreamComponent* stream);

    // --- state, for the world entry, tools and tests ---
    float enableDistance = kEnableDistance;
    float disableDistance = kDisableDistance;
    const std::vector<CharacterEntity*>& updatableEntities() const { return fUpdatableEntities; }
    size_t characterCount() const { return controlledEntities.size(); }
    const RegenTicker& regenTicker() const { return regenTicker_; }
    size_t movingCount() const { return updatableSubjectEntities.size() - movingHoles_; }
    const NPCBData& cashedSceneBuild() const { return cashedSceneBuild_; }
    size_t trackedCount() const { return spawned.size(); }
    bool Spawned(size_t i) const { return i < spawned.size() && spawned[i]; }
    const std::string& TrackedGuid(size_t i) const { return trackedGuidEntities.at(i); }
    // The id a placement's NPC gets in the tracked world.
    std::string PlacementId(size_t i) const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;

private:
    struct StepScope;
    template <class T>
    T* Register(const std::string& entityGuid);
    void Unregister(std::map<std::string, std::unique_ptr<CharacterEntity>>::iterator it);
    void BuildBody(CharacterEntity& character, const NPCData& npc);
    void AssignPlacementIds();
    engine::Vector3 TrackedPosition(size_t i);
    void ForgetTrackedBody(size_t i);

    std::map<std::string, std::unique_ptr<CharacterEntity>> controlledEntities;
    std::vector<CharacterEntity*> fUpdatableEntities;
    RegenTicker regenTicker_;
    // The moving list; the bare address finds an entry without reaching into each handle.
    struct Moving {
        const SubjectEntity* address;
        engine::Ref<SubjectEntity> subject;
    };
    std::vector<Moving> updatableSubjectEntities;
    // Entries taken off since the last step, left empty in place: closing them at once moved
    // every later entry at each projectile's end; the next step closes them all in one pass.
    size_t movingHoles_ = 0;
    // Characters removed during a step, deleted when it ends.
    std::vector<std::unique_ptr<CharacterEntity>> removedInStep_;
    int stepDepth_ = 0;

    std::vector<engine::Vector3> pointRequirSpawn;
    std::vector<engine::Ref<engine::SceneObject>> trackedTransformEntities;
    std::vector<std::string> trackedGuidEntities;
    std::vector<bool> spawned;
    // Where each placement's NPC was last seen, and whether its key has a template.
    std::vector<engine::Vector3> lastTrackedPositions_;
    std::vector<bool> hasTemplate_;
    std::vector<std::string> placementIds_;
    NPCBData cashedSceneBuild_;
    engine::Ref<engine::SceneObject> trackingPoint_;

    inline static std::shared_ptr<const NPCB> npcLayout_;
    inline static std::shared_ptr<const tharnvale::NPCConstructor> npcConstructor_;
};

template <class T>
T* EntityManager::Register(const std::string& entityGuid) {
    auto owned = std::make_unique<T>();
    T* character = owned.get();
    controlledEntities.emplace(entityGuid, std::move(owned));
    fUpdatableEntities.push_back(character);
    regenTicker_.AddTickElements(character->StatComponent);
    return character;
}

template <class T>
T* EntityManager::CreateControlledEntities(const std::string& entityGuid) {
    auto found = controlledEntities.find(entityGuid);
    if (found == controlledEntities.end()) return Register<T>(entityGuid);
    if (T* same = dynamic_cast<T*>(found->second.get())) return same;
    // Never replaces a live character of another kind.
    engine::Log::Error("EntityManager: id " + entityGuid +
                       " is taken by another kind of character; nothing registered");
    return nullptr;
}

template <class T>
T* EntityManager::CreateControlledEntities(const std::string& entityGuid,
                                           std::shared_ptr<CharacterWrapperData> wrapperData,
                                           bool) {
    T* character = CreateControlledEntities<T>(entityGuid);
    if (character) character->ReSetWrapperData(std::move(wrapperData));
    return character;
}

}  // namespace tharnvale
