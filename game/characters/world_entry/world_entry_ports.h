#pragma once
// What a world entry needs of the parts around it, as two narrow interfaces: the entity
// registry with the player's character (IWorldCharacters) and the player's progress and
// records (IPlayerProgress). The world entry and the game states reach them through
// WorldEntryLinks, which the entity manager and the player operations set; until they do,
// stand-ins that log each call serve (world_entry_stand_ins.h).
//
// Answers that IPlayerProgress gives through an action arrive on the main thread, at the
// earliest one frame later (through the application's queue), never within the call.

#include <optional>
#include <string>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "game/data/model/character_wrapper_data.h"

namespace engine {
class Transform;
}

namespace tharnvale {

struct NPCB;
struct NPCConstructor;

class IWorldCharacters {
public:
    virtual ~IWorldCharacters() = default;

    // Empties the character registry.
    virtual void ClearCharacters() = 0;
    // The NPC placements and templates the registry creates NPCs from.
    virtual void SetNpcAssets(std::shared_ptr<const NPCB> layout,
                              std::shared_ptr<const NPCConstructor> constructor) = 0;
    // Create-or-get the player's character under `guid` with that look, placed at `position`
    // facing `euler`; its body root, or null when it could not be built.
    virtual engine::Transform* EnterMainCharacter(const std::string& guid,
                                                  const CharacterWrapperData& look,
                                                  const engine::Vector3& position,
                                                  const engine::Vector3& euler) = 0;
    // Create-or-get a plain character (no controls) under `guid` at `position`; its body root.
    virtual engine::Transform* BuildPreviewCharacter(const std::string& guid,
                                                     const CharacterWrapperData& look,
                                                     const engine::Vector3& position) = 0;
    // The placements of that build (0 hub, 1 open world, 2 single arena) are tracked.
    virtual void SetEntitiesTracking(int sceneBuild) = 0;

    // The player's character in the world; each does nothing when there is none.
    virtual engine::Transform* MainCharacterRoot() = 0;
    virtual void ExecuteRessurection(bool immediate) = 0;
    // Applies a stored death: 0 killed, 1 fell.
    virtual void DeadBy(int deadStatus) = 0;
    virtual void SetHealthPercent(float percent) = 0;
};

class IPlayerProgress {
public:
    virtual ~IPlayerProgress() = default;

    // The world the player is in: 0 open world, 1 hub, 2 single arena.
    virtual int activeScene() const = 0;
    virtual void SetActiveScene(int world) = 0;
    virtual int lstCheckPoint() const = 0;
    virtual bool IsNet() const = 0;
    virtual bool FirstPlay() const = 0;
    virtual void SetFirstPlay(bool value) = 0;
    virtual float CurrentHealthPercent() const = 0;

    // Saved, under the active scene.
    virtual void SendPosition(const engine::Vector3& position) = 0;
    virtual void SendHealth(int percent) = 0;
    virtual void SetLstChkPoint(int key) = 0;
    // Adds the key to the known check points when it is new.
    virtual void CheckSendKcps(int key) = 0;

    virtual std::optional<CharacterWrapperData> GetCurrentCharacterWrapper() const = 0;
    // -1 alive, 0 killed, 1 fell.
    virtual void GetStatusDead(engine::Action<int> answer) = 0;

    // The game states' calls.
    virtual void ResetCharInfo() = 0;
    // CurrentCharacter = a new empty record.
    virtual void NewEmptyCharacter() = 0;
    virtual void UploadCharList(engine::Action<> loaded) = 0;
    virtual void SelectCharacterByIndex(int index) = 0;
    virtual void Clear() = 0;
    virtual void UploadFull(engine::Action<> loaded) = 0;
    virtual void REBUILDCharacter() = 0;
};

// Where the world entry and the states find the two. Null resets to the stand-ins.
class WorldEntryLinks {
public:
    static IWorldCharacters& Characters();
    static IPlayerProgress& Progress();
    static void SetCharacters(IWorldCharacters* characters);
    static void SetProgress(IPlayerProgress* progress);
};

}  // namespace tharnvale
