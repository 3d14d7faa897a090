#pragma once
// The scene loader: the task executor that puts each game state's scene under it.
//
// Every state operation starts a routine on the loader's object (which persists across
// scene loads) that waits five frames, then, when the state's scene differs from the one
// the loader loaded last, records it, starts its single-mode load and waits two frames, or
// else waits one frame; then it reports ready with the ready action stored when it started.
// So a task takes six frames, seven when it loads a scene, and a later SetOnReady never
// redirects a running routine. A restarted state, or one that shares its scene with the
// previous state, keeps the scene that is there.
//
// The login scene is loaded by the entry state itself, not here, so latestScene still reads
// "EmptyScene" behind the login screen. The loader has no Dispose and reports nothing for
// LoginState. A scene the build lacks is named in the log with the state (at start-up and
// at the load); the load then fails in the engine and the loader still reports after its
// frames.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "game/base/game_states.h"
#include "game/base/singleton.h"
#include "game/base/state_task_executor.h"

namespace tharnvale {

class LocationController final : public Singleton<LocationController>,
                                 public StateTaskExecutor<LocationController> {
public:
    // Frames a loader task waits before and after a scene change.
    static constexpr int kFramesBeforeLoad = 5;
    static constexpr int kFramesAfterLoad = 2;
    static constexpr int kFramesWithoutLoad = 1;

    static std::span<const Row> StateOperations();
    // The scene the loader loads for a state; none for LoginState.
    static std::optional<std::string_view> SceneFor(GameStates state);

    void EnterGameState();
    void LoginState();
    void CharacterCreationState();
    void LobbyState();
    void OpenWorldState();
    void NexusState();
    void SingleArenaState();
    void ArenaOneXOneState();
    void DisconnectState();

    const std::string& latestScene() const { return latestScene_; }
    // The login screen was put up after a disconnect, outside the loader, over whatever
    // scene it had loaded: its record goes back to the empty scene, as at start-up.
    void ForgetSceneBehindLogin() { latestScene_ = *SceneFor(GameStates::EnterGameState); }
    // Routines started and not yet reported.
    int runningTasks() const { return running_; }

protected:
    void Awake() override;

private:
    void StartStateRoutine(GameStates state);
    engine::Routine StateRoutine(std::string scene, std::string state, engine::Action<> ready);
    engine::Routine LoadScene(std::string name, std::string state);

    std::string latestScene_;
    int running_ = 0;
};

}  // namespace tharnvale
