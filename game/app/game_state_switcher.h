#pragma once
// The state machine: leaves the current state through its dispose pass, then loads a new
// instance of the requested state's class. Only the application object asks for changes.
//
// A change asked for while the current state's dispose pass is still running does not
// dispose it again: it replaces the state to load once that pass completes, so one dispose
// never leads to two new states.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "game/base/game_states.h"

namespace tharnvale {

class GameState;
class GameStateLoader;

class GameStateSwitcher : public std::enable_shared_from_this<GameStateSwitcher> {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    using StateFactory = std::function<std::shared_ptr<GameState>()>;

    // Makes the switcher (replacing any earlier one) with the nine states, then calls
    // `inited`.
    static void Init(engine::Action<> inited);
    // Leaves the current state and loads a new instance of `state`'s class; `comment` is
    // only for the caller's own notes. Logs an error when Init has not run.
    static void ChangeGameState(GameStates state, std::string_view comment = {});
    static GameStateSwitcher* instance() { return instance_.get(); }

    explicit GameStateSwitcher(PassKey);
    ~GameStateSwitcher();
    GameStateSwitcher(const GameStateSwitcher&) = delete;
    GameStateSwitcher& operator=(const GameStateSwitcher&) = delete;

    // Developer starters and tests point a state at another class.
    void SetStateClass(GameStates state, StateFactory factory);

    const std::shared_ptr<GameState>& currentState() const { return currentState_; }
    const std::shared_ptr<GameStateLoader>& gameStateLoader() const { return gameStateLoader_; }
    // The state to load once the current state's dispose pass completes.
    std::optional<GameStates> pendingState() const { return pendingState_; }

private:
    void Change(GameStates state);
    void Load(GameStates state);
    void OnCurrentDisposed();

    std::array<StateFactory, kGameStateCount> gameStatesCollection_;
    std::shared_ptr<GameState> currentState_;
    std::shared_ptr<GameStateLoader> gameStateLoader_;
    std::optional<GameStates> pendingState_;
    // States already left, kept until the next change: their dispose pass is still on the
    // stack when the next state's load starts.
    std::vector<std::shared_ptr<GameState>> leftStates_;
    engine::Action<> disposedAction_;
    uint64_t generation_ = 0;
    int depth_ = 0;

    static std::shared_ptr<GameStateSwitcher> instance_;
};

}  // namespace tharnvale
