// NPC streaming over the current world's placements, and the making of NPCs from
// placements and from templates.

#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/storages/world_storages.h"
#include "game/online/room_service_manager.h"

namespace tharnvale {

using engine::Log;

namespace {

// The placement table keeps its columns in separate vectors, and one may be shorter than the list
// of keys. Reading past the end gives the fallback instead of undefined behaviour; a placement
// with no Ally entry, for example, becomes an enemy.
template <class T>
T At(const std::vector<T>& values, size_t i, T otherwise = T{}) {
    return i < values.size() ? values[i] : otherwise;
}

constexpr const char* kMobSuffix = "boss";
constexpr char kIdSeparator = '#';

}  // namespace

// Call this before SetEntitiesTracking, which copies its table out of the layout and looks up
// every template once. Assets given later do not refresh a tracking already set up.
void EntityManager::SetNpcAssets(std::shared_ptr<const NPCB> layout,
                                 std::shared_ptr<const tharnvale::NPCConstructor> constructor) {
    npcLayout_ = std::move(layout);
    npcConstructor_ = std::move(constructor);
}

// --- tracking ---

void EntityManager::SetEntitiesTracking(int numberSceneBuild) {
    // Emptied first, so a refused build number leaves a table with no placements and every array
    // below is sized to zero. The previous world's placements cannot linger.
    cashedSceneBuild_ = {};
    if (!npcLayout_ || numberSceneBuild < 0 ||
        static_cast<size_t>(numberSceneBuild) >= npcLayout_->NPCBdata.size())
        Log::Error("EntityManager: no NPC placements for world build " +
                   std::to_string(numberSceneBuild) + "; none are tracked");
    else
        cashedSceneBuild_ = npcLayout_->NPCBdata[static_cast<size_t>(numberSceneBuild)];
    // The arrays below are parallel: one index means the same placement in all of them. They must
    // be resized together, because CheckSqrCE bounds its loops by spawned alone and then indexes
    // the others.
    const size_t length = cashedSceneBuild_.Count();
    pointRequirSpawn.assign(length, engine::Vector3::zero());
    trackedTransformEntities.assign(length, nullptr);
    trackedGuidEntities.assign(length, std::string());
    spawned.assign(length, false);
    lastTrackedPositions_.assign(length, engine::Vector3::zero());
    hasTemplate_.assign(length, false);
    for (size_t i = 0; i < length; ++i) {
        pointRequirSpawn[i] = At(cashedSceneBuild_.npcPosition, i).P;
        // Gives each placement a last known position before it has had a body.
        lastTrackedPositions_[i] = pointRequirSpawn[i];
        const std::string& key = cashedSceneBuild_.NPCKey[i];
        // Looked up once here so that CheckSqrCE can skip a placement without a template, instead
        // of failing to create it on every pass.
        hasTemplate_[i] = npcConstructor_ && npcConstructor_->Find(key);
        if (!hasTemplate_[i])
            Log::Warning("EntityManager: placement " + std::to_string(i) + " names template " +
                         key + ", which does not exist; it is never created");
    }
    AssignPlacementIds();
}

// An id is normally the key followed by the index, which can clash: key "wolf1" at 1 and key
// "wolf" at 11 both give "wolf11". The earlier placement keeps that id and the later one becomes
// "wolf#11". The result depends only on the table, so the same table gives the same ids each time.
void EntityManager::AssignPlacementIds() {
    const size_t length = cashedSceneBuild_.Count();
    std::vector<std::string> natural(length);
    for (size_t i = 0; i < length; ++i)
        natural[i] = cashedSceneBuild_.NPCKey[i] + std::to_string(i);
    const std::set<std::string> naturalSet(natural.begin(), natural.end());
    std::set<std::string> taken;
    placementIds_.assign(length, std::string());
    for (size_t i = 0; i < length; ++i) {
        std::string id = natural[i];
        if (taken.contains(id)) {
            // Avoids every natural id, so no unambiguous placement changes its id.
            std::string separator(1, kIdSeparator);
            // Each round adds one more separator, so the candidates keep getting longer and must
            // at some point leave the finite sets of used ids.
            do {
                id = cashedSceneBuild_.NPCKey[i] + separator + std::to_string(i);
                separator += kIdSeparator;
            } while (taken.contains(id) || naturalSet.contains(id));
            Log::Warning("EntityManager: placement " + std::to_string(i) + " would share the id " +
                         natural[i] + " with an earlier one; it is " + id);
        }
        taken.insert(id);
        placementIds_[i] = id;
    }
}

std::string EntityManager::PlacementId(size_t i) const {
    // An index beyond the assigned ids still gets the plain key and number, with no check for
    // clashes.
    return i < placementIds_.size() ? placementIds_[i]
                                    : At(cashedSceneBuild_.NPCKey, i) + std::to_string(i);
}

// The scene object is kept rather than the transform, and trackingPoint() fetches the transform
// anew on each use. Passing null stops the streaming, since CheckSqrCE then returns at once.
void EntityManager::SetTrackingPoint(engine::Transform* point) {
    trackingPoint_ = point ? &point->gameObject() : nullptr;
}

engine::Transform* EntityManager::trackingPoint() const {
    engine::SceneObject* point = trackingPoint_.get();
    return point ? &point->transform() : nullptr;
}

engine::Vector3 EntityManager::TrackedPosition(size_t i) {
    engine::SceneObject* node = trackedTransformEntities[i].get();
    const CharacterEntity* npc = GetCharacterEntity(trackedGuidEntities[i]);
    // The remembered node counts only while the registered NPC still has it as its body root.
    // Otherwise the distance is measured from the last place the NPC was seen.
    if (node && npc && npc->BodyRoot() == &node->transform()) {
        lastTrackedPositions_[i] = node->transform().position();
        return lastTrackedPositions_[i];
    }
    // The NPC left the registry or gave its body back: the body may be anyone's now.
    trackedTransformEntities[i] = nullptr;
    return lastTrackedPositions_[i];
}

void EntityManager::ForgetTrackedBody(size_t i) {
    // Called for its side effect: it stores the body's final position, if the body is still the
    // NPC's, before the pointer is dropped.
    TrackedPosition(i);
    trackedTransformEntities[i] = nullptr;
}

// Both limits are compared with squared lengths, so they are squared distances: a limit of 400
// means 20 units. Creation measures from the placement, removal from where the NPC has walked to.
// A gap between the limits keeps an NPC at the border from being made and removed repeatedly.
void EntityManager::CheckSqrCE() {
    const engine::Transform* point = trackingPoint();
    if (!point) return;
    const engine::Vector3 tracking = point->position();
    for (size_t i = 0; i < spawned.size(); ++i)
        if (!spawned[i] && hasTemplate_[i] &&
            (pointRequirSpawn[i] - tracking).sqrMagnitude() < enableDistance)
            EnableFromTracking(static_cast<int>(i));
    for (size_t i = 0; i < spawned.size(); ++i)
        if (spawned[i] && (TrackedPosition(i) - tracking).sqrMagnitude() > disableDistance)
            DisableFromTracking(static_cast<int>(i));
}

void EntityManager::EnableFromTracking(int ind) {
    // A negative index turns into a huge unsigned one, so the single comparison below refuses it
    // too.
    const auto i = static_cast<size_t>(ind);
    if (i >= spawned.size()) return;
    // A placement that made nothing is not spawned, so no removal ever names its id.
    if (CreateEntityFromSceneBuild(ind)) spawned[i] = true;
}

void EntityManager::DisableFromTracking(int ind) {
    const auto i = static_cast<size_t>(ind);
    if (i >= spawned.size()) return;
    spawned[i] = false;
    trackedTransformEntities[i] = nullptr;
    // Copied so that the id stays intact during the removal, whatever happens to the array
    // meanwhile. The NPC later returns at its placement, not where it was removed, because
    // creation reads the pose from the table.
    const std::string id = trackedGuidEntities[i];
    RemoveControlledEntity(id);
}

// --- creation ---

void EntityManager::BuildBody(CharacterEntity& character, const NPCData& npc) {
    if (!character.SkinComponent) return;
    // The body is made in one of three ways. Without wrapper data the template's ID is enough;
    // with canReinitWrapper the whole look is handed to the character; otherwise the body comes
    // from the ID and the look is attached as information only. Each NPC gets its own copy of the
    // look, so the template is not shared.
    if (!npc.canRecieveWrapperData) {
        character.SkinComponent->SetWrapper(npc.ID);
        character.InitComponents();
    } else if (npc.canReinitWrapper) {
        character.ReSetWrapperData(std::make_shared<CharacterWrapperData>(npc.WrapperData));
    } else {
        character.SkinComponent->SetWrapper(npc.ID);
        character.SkinComponent->SetWrapperInfoOnly(
            std::make_shared<CharacterWrapperData>(npc.WrapperData));
        character.InitComponents();
    }
    // A template whose body could not be made (logged by the body) wears nothing.
    if (!character.SkinComponent || character.SkinComponent->WrapperNullOrEmpty()) return;
    character.SkinComponent->MarkNpcBody();
    for (std::uint32_t wear : npc.WearIds) character.EquipWear(wear, 0);
    if (!npc.runtimeAnimator.empty()) {
        character.SkinComponent->ChangeAnimationRuntimeController(npc.runtimeAnimator);
        character.CheckAnimatorController();
    }
}

bool EntityManager::CreateEntityFromSceneBuild(int i) {
    const auto index = static_cast<size_t>(i);
    if (index >= cashedSceneBuild_.Count() || index >= trackedGuidEntities.size()) return false;
    const std::string id = PlacementId(index);
    // Recorded before the template is looked up, so the id is filled in even when nothing is
    // created.
    trackedGuidEntities[index] = id;
    const NPCData* npc =
        npcConstructor_ ? npcConstructor_->Find(cashedSceneBuild_.NPCKey[index]) : nullptr;
    if (!npc) return false;
    const bool ally = At(cashedSceneBuild_.Ally, index, false);
    const CharacterKinds& kinds = Kinds();
    CharacterEntity* character = ally ? kinds.ally(*this, id) : kinds.enemy(*this, id);
    if (!character) return false;
    if (ally) character->InfoComponent.Local = true;
    BuildBody(*character, *npc);
    character->SetSide(ally);
    if (character->SkinComponent) character->SkinComponent->SetOnCharWrapperOwnerGUID(id);
    character->InfoComponent.GUID = id;
    const TransformValues pose = At(cashedSceneBuild_.npcPosition, index);
    if (MovementComponent* movement = character->MovementComponent.get()) {
        movement->ForceSetPosition(pose.P);
        movement->ForceSetEulerAngles(pose.R);
        engine::Transform* body = movement->cashedTransformNode();
        trackedTransformEntities[index] = body ? &body->gameObject() : nullptr;
    }
    // Overwrites the place where an earlier NPC of this placement was last seen; without a
    // movement component this is also the position used for distances.
    lastTrackedPositions_[index] = pose.P;
    if (ally) {
        engine::SceneObject& navigator = engine::Engine::Current().CreateObject("navigator " + id);
        const engine::Transform* body = character->BodyRoot();
        // Read after the rotation was forced, so the navigator stands ahead of the way the ally
        // now faces. Without a body the world's forward direction is used.
        const engine::Vector3 forward = body ? body->forward() : engine::Vector3::forward();
        navigator.transform().SetPosition(pose.P + forward +
                                          engine::Vector3(0, kAllyNavigatorHeight, 0));
        character->AdoptNavigator(navigator);
        if (character->MovementComponent)
            character->MovementComponent->SetNavigator(&navigator.transform());
        character->LookTarget(&navigator.transform());
    } else if (kinds.setUpEnemy) {
        // This lives on the stack, so setUpEnemy must not keep its address. Patrol points are set
        // only when the placement may patrol and has an entry in that column.
        NpcPlacement placement;
        if (At(cashedSceneBuild_.canPatrol, index, false) &&
            index < cashedSceneBuild_.PatrolPoints.size())
            placement.patrolPoints = &cashedSceneBuild_.PatrolPoints[index].PatrolPoints;
        placement.spawnPoint = pose.P;
        kinds.setUpEnemy(*character, *npc, !npc->runtimeAnimator.empty(), &placement);
    }
    character->ExecuteRessurection(true);
    return true;
}

void EntityManager::CreateNPCsFromSceneBuildNumber(int numberSceneBuild) {
    if (!npcLayout_ || numberSceneBuild < 0 ||
        static_cast<size_t>(numberSceneBuild) >= npcLayout_->NPCBdata.size()) {
        Log::Error("EntityManager: no NPC placements for world build " +
                   std::to_string(numberSceneBuild));
        return;
    }
    const NPCBData& table = npcLayout_->NPCBdata[static_cast<size_t>(numberSceneBuild)];
    // SetEntitiesTracking must have run first, because creation writes into its arrays. Only the
    // counts are compared: 12 placements against 8 tracked ones are refused.
    if (table.Count() != trackedGuidEntities.size()) {
        Log::Error("EntityManager: the tracking is not set up for world build " +
                   std::to_string(numberSceneBuild) + "; no NPCs made");
        return;
    }
    cashedSceneBuild_ = table;
    // Goes through every placement at once, whatever its distance from the tracking point; one
    // that cannot be made does not stop the rest.
    for (size_t i = 0; i < cashedSceneBuild_.Count(); ++i)
        CreateEntityFromSceneBuild(static_cast<int>(i));
}

CharacterEntity* EntityManager::CreateMob(const std::string& key, const engine::Vector3& position,
                                          const engine::Vector3& euler) {
    // The id depends on the key alone, so asking twice for the same key asks for the same id. The
    // mob belongs to no placement, and CheckSqrCE neither makes nor removes it.
    const std::string id = key + kMobSuffix;
    const NPCData* npc = npcConstructor_ ? npcConstructor_->Find(key) : nullptr;
    if (!npc) {
        Log::Warning("EntityManager: no NPC template " + key);
        return nullptr;
    }
    const CharacterKinds& kinds = Kinds();
    CharacterEntity* character = kinds.enemy(*this, id);
    if (!character) return nullptr;
    BuildBody(*character, *npc);
    character->SetSide(false);
    if (character->SkinComponent) character->SkinComponent->SetOnCharWrapperOwnerGUID(id);
    character->InfoComponent.GUID = id;
    if (MovementComponent* movement = character->MovementComponent.get()) {
        movement->ForceSetPosition(position);
        movement->ForceSetEulerAngles(euler);
    }
    // A null placement tells the setup that there is no spawn point or patrol route to take from
    // the table.
    if (kinds.setUpEnemy)
        kinds.setUpEnemy(*character, *npc, !npc->runtimeAnimator.empty(), nullptr);
    if (WorldEntryLinks::Progress().IsNet() &&
        Singleton<RoomServiceManager>::Current().IsMasterClient())
        character->Net_SetStreamComponent(nullptr);
    return character;
}

}  // namespace tharnvale
