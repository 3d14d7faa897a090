/*
 * Turns a game state into a scene load that runs over several frames and ends with a ready report.
 * StateOperations pairs state names with methods; each method but LoginState goes through
 * StartStateRoutine, which looks up the scene and starts StateRoutine, and that in turn waits for
 * LoadScene. The routines share latestScene_, which decides whether a load is needed, and
 * running_, which counts those still under way.
 */
#include "game/app/location_controller.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace tharnvale {

using engine::Log;

std::span<const LocationController::Row> LocationController::StateOperations() {
    // Static storage, since the returned span only points at the rows and they must outlive the
    // call.
    static constexpr Row rows[] = {
        {"EnterGameState", &LocationController::EnterGameState},
        {"LoginState", &LocationController::LoginState},
        {"CharacterCreationState", &LocationController::CharacterCreationState},
        {"LobbyState", &LocationController::LobbyState},
        {"OpenWorldState", &LocationController::OpenWorldState},
        {"NexusState", &LocationController::NexusState},
        {"SingleArenaState", &LocationController::SingleArenaState},
        {"ArenaOneXOneState", &LocationController::ArenaOneXOneState},
        {"DisconnectState", &LocationController::DisconnectState},
    };
    return rows;
}

std::optional<std::string_view> LocationController::SceneFor(GameStates state) {
    switch (state) {
        case GameStates::EnterGameState:
        case GameStates::DisconnectState:
            return "EmptyScene";
        case GameStates::CharacterCreationState:
        case GameStates::LobbyState:
            return "CharacterCreation";
        case GameStates::OpenWorldState:
            return "WorldScene";
        case GameStates::NexusState:
            return "RefugeCursedHumans";
        case GameStates::SingleArenaState:
            return "Cfc";
        case GameStates::ArenaOneXOneState:
            return "Abyss";
        case GameStates::LoginState:
            return std::nullopt;
    }
    // Reached only for a value that is none of the enumerators, which a cast from int can produce.
    return std::nullopt;
}

void LocationController::Awake() {
    // The start-up check: a state whose scene is missing would otherwise be found only when
    // a player first reaches it.
    const engine::Scenes& scenes = gameObject().engine().scenes();
    for (int i = 0; i < kGameStateCount; ++i) {
        const auto state = static_cast<GameStates>(i);
        if (const auto scene = SceneFor(state); scene && !scenes.SceneExists(*scene))
            Log::Error("LocationController: the scene '" + std::string(*scene) + "' of " +
                       std::string(GameStateName(state)) + " is missing");
    }
}

void LocationController::EnterGameState() {
    StartStateRoutine(GameStates::EnterGameState);
}
void LocationController::DisconnectState() {
    StartStateRoutine(GameStates::DisconnectState);
}
void LocationController::CharacterCreationState() {
    StartStateRoutine(GameStates::CharacterCreationState);
}
void LocationController::LobbyState() {
    StartStateRoutine(GameStates::LobbyState);
}
void LocationController::OpenWorldState() {
    StartStateRoutine(GameStates::OpenWorldState);
}
void LocationController::NexusState() {
    StartStateRoutine(GameStates::NexusState);
}
void LocationController::SingleArenaState() {
    StartStateRoutine(GameStates::SingleArenaState);
}
void LocationController::ArenaOneXOneState() {
    StartStateRoutine(GameStates::ArenaOneXOneState);
}

void LocationController::LoginState() {
    // The login screen's scene is the entry state's; nothing to load and nothing to report.
}

// The state must have a scene: the result of SceneFor is dereferenced as it is, so LoginState may
// not be passed here. The routine gets its own strings because it runs on after this call returns.
void LocationController::StartStateRoutine(GameStates state) {
    ++running_;
    StartRoutine(StateRoutine(std::string(*SceneFor(state)), std::string(GameStateName(state)),
                              ReadyAction()));
}

engine::Routine LocationController::StateRoutine(std::string scene, std::string state,
                                                 engine::Action<> ready) {
    co_await LoadScene(std::move(scene), std::move(state));
    // The count drops before the report, so a ready action that reads runningTasks no longer finds
    // this routine in it.
    --running_;
    if (ready) ready();
}

engine::Routine LocationController::LoadScene(std::string name, std::string state) {
    for (int i = 0; i < kFramesBeforeLoad; ++i) co_await engine::NextFrame();
    // Compared after the wait, so a scene recorded meanwhile by another routine counts. Going from
    // CharacterCreationState to LobbyState finds "CharacterCreation" already recorded and takes
    // the branch without a load.
    if (name != latestScene_) {
        // Recorded before the load's own wait, so a routine that gets here during those frames
        // with the same scene does not load it again.
        latestScene_ = name;
        engine::Scenes& scenes = gameObject().engine().scenes();
        if (!scenes.SceneExists(name))
            Log::Error("LocationController: cannot load the scene '" + name + "' of " + state +
                       ": the build has no such scene");
        scenes.Load(name);
        for (int i = 0; i < kFramesAfterLoad; ++i) co_await engine::NextFrame();
    } else {
        for (int i = 0; i < kFramesWithoutLoad; ++i) co_await engine::NextFrame();
    }
}

ENGINE_COMPONENT(LocationController);

}  // namespace tharnvale
