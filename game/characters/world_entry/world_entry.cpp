/*
 * Clears and builds the characters that go with each game state, then calls `ready` so the state
 * change can go on. The world states share EnterWorld, which empties the registry, asks for the
 * death status and finishes in StepTwo when the answer comes. StepTwo places the character and
 * camera from resPosition and camEuler, so MoveToCheckPoint or InsertPosition must have set them
 * before that. Every state method raises generation_, which is how an answer meant for a state
 * already left is recognised.
 */
#include "game/characters/world_entry/world_entry.h"

#include <vector>

#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/index_vocabulary.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"
#include "game/progression/player_entity.h"
#include "game/progression/save_formats.h"

namespace tharnvale {

using engine::Log;

namespace {

constexpr int kFullHealthPercent = 100;

// One hook shared by all WorldEntry objects. As a function-local static it is built on first use,
// so it can be set whatever the order of static initialisation.
engine::Action<>& PrepareFogsHook() {
    static engine::Action<> hook;
    return hook;
}

}  // namespace

// An unknown number gives nullopt and no default state, which lets MoveToCheckPoint refuse the
// teleport before it saves anything.
std::optional<GameStates> StateOfWorld(int world) {
    switch (world) {
        case TeleportWorld::OpenWorld:
            return GameStates::OpenWorldState;
        case TeleportWorld::Hub:
            return GameStates::NexusState;
        case TeleportWorld::SingleArena:
            return GameStates::SingleArenaState;
        default:
            return std::nullopt;
    }
}

WorldEntry::WorldEntry(std::uint64_t seed) : random_(seed) {}

void WorldEntry::SetPrepareFogs(engine::Action<> prepareFogs) {
    PrepareFogsHook() = std::move(prepareFogs);
}

void WorldEntry::EnterGameState(const engine::Action<>& ready) {
    // Even a state that clears no characters must count up, or a death status still under way
    // would run StepTwo inside it.
    ++generation_;
    const GameData& data = GameData::Current();
    WorldEntryLinks::Characters().SetNpcAssets(data.NPCB, data.NPCConstructor);
    if (ready) ready();
}

void WorldEntry::LoginState(const engine::Action<>& ready) {
    ++generation_;
    WorldEntryLinks::Characters().ClearCharacters();
    if (ready) ready();
}

void WorldEntry::LobbyState(const engine::Action<>& ready) {
    LoginState(ready);
}

void WorldEntry::Dispose(const engine::Action<>& ready) {
    LoginState(ready);
}

void WorldEntry::DisconnectState(const engine::Action<>&) {
    // Clears and never reports: the disconnect state moves on without its lists.
    ++generation_;
    WorldEntryLinks::Characters().ClearCharacters();
}

void WorldEntry::ArenaOneXOneState(const engine::Action<>& ready) {
    // The previous state's dispose emptied the registry already.
    ++generation_;
    if (ready) ready();
}

// Shared start of the character creation and world states. The camera goes off before the
// characters it may be following are cleared.
void WorldEntry::ClearAndCameraOff() {
    ++generation_;
    Singleton<CameraProccesor>::Current().Disable();
    WorldEntryLinks::Characters().ClearCharacters();
}

void WorldEntry::CharacterCreationState(const engine::Action<>& ready) {
    ClearAndCameraOff();
    const int gender = random_.Range(0, 2);
    const std::optional<CharacterWrapperData> preset = CharacterStaticInfo::GetPreset(gender, 0);
    // Without a preset the scene has no preview and the camera stays off, but `ready` is still
    // called so that the state change does not hang.
    if (!preset) {
        Log::Error("WorldEntry: no appearance preset 0 for gender " + std::to_string(gender) +
                   "; no preview character");
    } else {
        engine::Transform* root = WorldEntryLinks::Characters().BuildPreviewCharacter(
            PlayerEntity::MainCharacterGUID(), *preset, engine::Vector3::zero());
        Singleton<CameraProccesor>::Current().SetPreview(root);
    }
    if (ready) ready();
}

void WorldEntry::NexusState(const engine::Action<>& ready) {
    EnterWorld(NpcLayout::Hub, false, ready);
}

void WorldEntry::OpenWorldState(const engine::Action<>& ready) {
    EnterWorld(NpcLayout::OpenWorld, true, ready);
}

void WorldEntry::SingleArenaState(const engine::Action<>& ready) {
    EnterWorld(NpcLayout::SingleArena, true, ready);
}

void WorldEntry::EnterWorld(int sceneBuild, bool prepareFog, const engine::Action<>& ready) {
    ClearAndCameraOff();
    // Read after ClearAndCameraOff has counted up. If generation_ was 4, it is now 5 and so is
    // `asked`; a login before the answer makes it 6, and the answer is dropped without calling
    // `ready`. Taken before the clear, it would never match.
    const std::uint64_t asked = generation_;
    WorldEntryLinks::Progress().GetStatusDead(
        [this, asked, sceneBuild, prepareFog, ready](int status) {
            // The callback holds a plain `this`, so this object must outlive the request. `ready`
            // is captured by value because the caller's reference may be gone by the time the
            // answer comes.
            if (asked != generation_) {
                Log::Info("WorldEntry: a death status for a state already left is dropped");
                return;
            }
            StepTwo(status, sceneBuild, prepareFog, ready);
        });
}

void WorldEntry::StepTwo(int deadStatus, int sceneBuild, bool prepareFog,
                         const engine::Action<>& ready) {
    _deadStatus = deadStatus;
    IWorldCharacters& characters = WorldEntryLinks::Characters();
    const std::optional<CharacterWrapperData> look =
        WorldEntryLinks::Progress().GetCurrentCharacterWrapper();
    // Without a stored look the character is entered with a default-constructed one, so a missing
    // look does not block the entry.
    engine::Transform* root =
        characters.EnterMainCharacter(PlayerEntity::MainCharacterGUID(),
                                      look.value_or(CharacterWrapperData{}), resPosition, rotation);
    // A null root leaves no tracking point, and the camera below is then given a null target.
    trackingPoint_ = root ? &root->gameObject() : nullptr;
    characters.SetEntitiesTracking(sceneBuild);
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    // The camera is put at the entry position with the entry angles before it is told whom to
    // follow.
    camera.CameraTransform().SetPosition(resPosition);
    camera.CameraTransform().SetEulerAngles(camEuler);
    camera.SetTargetForFollow(trackingPoint(), true);
    // Fog walls come after the character and the tracking are in place. A missing hook costs only
    // a warning, and `ready` still follows as the last step.
    if (prepareFog) {
        if (const engine::Action<>& prepare = PrepareFogsHook())
            prepare();
        else
            Log::Warning("WorldEntry: no fog walls to prepare");
    }
    if (ready) ready();
}

// Null only when there are no points at all. With duplicate keys the first match wins, and an
// unknown key falls back to the first point, so the result's key may differ from the one asked
// for. The pointer leads into the loaded scene data and must not outlive it.
const TeleportPointData* WorldEntry::FindPoint(int key) const {
    const auto& data = GameData::Current().SceneLocationData;
    if (!data || data->TeleportPointData.empty()) return nullptr;
    for (const TeleportPointData& point : data->TeleportPointData)
        if (point.key == key) return &point;
    const TeleportPointData& first = data->TeleportPointData.front();
    Log::Warning("WorldEntry: no teleport point has the key " + std::to_string(key) +
                 "; the first point '" + first.Name + "' (key " + std::to_string(first.key) +
                 ") is used");
    return &first;
}

std::optional<WorldEntry::Destination> WorldEntry::MoveToCheckPoint(int key) {
    const TeleportPointData* point = FindPoint(key);
    if (!point) {
        Log::Error("WorldEntry: teleport to key " + std::to_string(key) +
                   " refused: there are no teleport points");
        return std::nullopt;
    }
    // Settled before the first write, so a refused teleport leaves the entry position, the camera
    // angles and the saved progress as they were.
    const std::optional<GameStates> state = StateOfWorld(point->world);
    if (!state) {
        Log::Error("WorldEntry: teleport to key " + std::to_string(key) + " refused: its point '" +
                   point->Name + "' lies in world " + std::to_string(point->world) +
                   ", not 0..2; nothing is saved");
        return std::nullopt;
    }
    resPosition = point->position;
    camEuler = point->cameraRotation;
    IPlayerProgress& progress = WorldEntryLinks::Progress();
    // Must be read before SetActiveScene replaces it; read later, it could no longer tell a move
    // within one world from a change of world.
    const int previousWorld = progress.activeScene();
    progress.SetActiveScene(point->world);
    progress.SendPosition(point->position);
    progress.SendHealth(kFullHealthPercent);
    // Saves the key of the point found, not the one asked for: if key 99 is unknown and the first
    // point has key 1, then 1 is stored and the next return after death finds it directly.
    progress.SetLstChkPoint(point->key);
    progress.CheckSendKcps(point->key);
    showNameLoc = point->Name;
    Log::Info("Teleport to '" + point->Name + "' (key " + std::to_string(point->key) + ", world " +
              std::to_string(point->world) + ")");
    return Destination{*state, point->world == previousWorld};
}

bool WorldEntry::CurrentTeleport(int key) {
    const std::optional<Destination> destination = MoveToCheckPoint(key);
    if (!destination) return false;
    // The entry position is already set at this point, so either way the state that starts next
    // picks it up in StepTwo.
    if (destination->sameWorld)
        IApplication::Current().RestartCurrentState();
    else
        IApplication::Current().AddNextState(destination->state, false);
    return true;
}

// Moves the entry point and saves it but switches no state; that is left to the caller, who gets
// the destination.
std::optional<WorldEntry::Destination> WorldEntry::ResetMainCheckPointAfterDead() {
    return MoveToCheckPoint(WorldEntryLinks::Progress().lstCheckPoint());
}

bool WorldEntry::InsertPosition(std::string_view pos) {
    std::string reason;
    const std::optional<engine::Vector3> position = ReadPositionText(pos, &reason);
    if (!position) {
        Log::Error("WorldEntry: the saved position '" + std::string(pos) +
                   "' is not of the form x_xx?y_yy?z_zz (" + reason +
                   "); the entry position stays");
        return false;
    }
    // Only the position changes; camEuler keeps its value from the last teleport or its initial
    // one.
    resPosition = *position;
    return true;
}

}  // namespace tharnvale
