/*
 * Passes the world-entry code's requests about characters on to the EntityManager singleton,
 * keeping no state of its own. Install comes first, since it registers the one link object that
 * those requests go through. Entering the world builds the player's character and makes its body
 * the point that NPC streaming measures from. Later requests find that character by
 * PlayerEntity::MainCharacterGUID, so they reach it only if it was entered under that id; when
 * none is found they return null or do nothing.
 */
#include "game/characters/entity/entity_manager_world_link.h"

#include "engine/core/log.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/player/main_character_entity.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

namespace {

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

// Looked up on each call and never stored, because ClearCharacters or a removal may have taken the
// character away since the last one.
CharacterEntity* MainCharacter() {
    return Manager().GetCharacterEntity(PlayerEntity::MainCharacterGUID());
}

}  // namespace

void EntityManagerWorldLink::Install() {
    // A function-local static is built on the first call and lasts until the program ends, so the
    // registered pointer stays valid and a repeated Install registers the same object.
    static EntityManagerWorldLink link;
    WorldEntryLinks::SetCharacters(&link);
}

void EntityManagerWorldLink::ClearCharacters() {
    Manager().ClearCharacters();
}

void EntityManagerWorldLink::SetNpcAssets(std::shared_ptr<const NPCB> layout,
                                          std::shared_ptr<const NPCConstructor> constructor) {
    EntityManager::SetNpcAssets(std::move(layout), std::move(constructor));
}

engine::Transform* EntityManagerWorldLink::EnterMainCharacter(const std::string& guid,
                                                              const CharacterWrapperData& look,
                                                              const engine::Vector3& position,
                                                              const engine::Vector3& euler) {
    EntityManager& manager = Manager();
    CharacterEntity* character = EntityManager::Kinds().mainCharacter(manager, guid);
    if (!character) return nullptr;
    // The character gets its own copy of the look, so the caller's object may change or go away
    // afterwards.
    character->ReSetWrapperData(std::make_shared<CharacterWrapperData>(look));
    character->InfoComponent.GUID = guid;
    character->SetSide(true);
    if (character->SkinComponent) character->SkinComponent->SetOnCharWrapperOwnerGUID(guid);
    if (MovementComponent* movement = character->MovementComponent.get()) {
        movement->ForceSetPosition(position);
        movement->ForceSetEulerAngles(euler);
    }
    // Done after the look is applied, so the tracking follows the body the character has now. If
    // there is no body root this passes null, and NPC streaming pauses.
    manager.SetTrackingPoint(character->BodyRoot());
    engine::Log::Info("EntityManager: the player's character " + guid + " entered the world");
    return character->BodyRoot();
}

// Unlike EnterMainCharacter, this sets no side and leaves the tracking point alone, so showing a
// preview does not move the area in which NPCs appear.
engine::Transform* EntityManagerWorldLink::BuildPreviewCharacter(const std::string& guid,
                                                                 const CharacterWrapperData& look,
                                                                 const engine::Vector3& position) {
    CharacterEntity* character = Manager().CreateControlledEntities<CharacterEntity>(
        guid, std::make_shared<CharacterWrapperData>(look));
    if (!character) return nullptr;
    character->InfoComponent.GUID = guid;
    if (MovementComponent* movement = character->MovementComponent.get())
        movement->ForceSetPosition(position);
    engine::Log::Info("EntityManager: preview character " + guid);
    return character->BodyRoot();
}

void EntityManagerWorldLink::SetEntitiesTracking(int sceneBuild) {
    Manager().SetEntitiesTracking(sceneBuild);
}

engine::Transform* EntityManagerWorldLink::MainCharacterRoot() {
    CharacterEntity* character = MainCharacter();
    return character ? character->BodyRoot() : nullptr;
}

void EntityManagerWorldLink::ExecuteRessurection(bool immediate) {
    // Without a player's character the request is dropped, not kept for one that enters later.
    if (CharacterEntity* character = MainCharacter()) character->ExecuteRessurection(immediate);
}

void EntityManagerWorldLink::DeadBy(int deadStatus) {
    CharacterEntity* character = MainCharacter();
    if (!character) return;
    // Only a MainCharacterEntity can take the death status; for another kind the status is lost
    // and the plain death below runs.
    if (auto* player = dynamic_cast<MainCharacterEntity*>(character)) {
        player->DeadBy(deadStatus);
        return;
    }
    // A player's character of another kind (a test field's stand-in) has only the death.
    character->ExecuteDeath();
}

void EntityManagerWorldLink::SetHealthPercent(float percent) {
    if (CharacterEntity* character = MainCharacter())
        character->StatComponent.Hp().SetCurrentPercent(percent);
}

}  // namespace tharnvale
