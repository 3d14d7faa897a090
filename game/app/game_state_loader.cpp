/*
 * Drives one load through event subscriptions: DataLoaded leads to OnLogicLoad, and LogicLoaded
 * marks the load complete. The state and the loader know each other only weakly, so neither keeps
 * the other alive. Pass and failure reports are checked against the state machine's live
 * generation before they have an effect.
 */
#include "game/app/game_state_loader.h"

#include "engine/core/log.h"
#include "game/app/game_state.h"

namespace tharnvale {

std::shared_ptr<GameStateLoader> GameStateLoader::Create(const std::shared_ptr<GameState>& state,
                                                         uint64_t generation,
                                                         const uint64_t& currentGeneration) {
    // Subscribing is a separate step because weak_from_this is still empty inside the constructor.
    auto loader =
        std::make_shared<GameStateLoader>(PassKey(), state, generation, currentGeneration);
    loader->Subscribe();
    return loader;
}

// generation_ is a copy, while currentGeneration_ refers to the machine's own counter. A loader
// made at 5 compares 5 with 5 until the counter moves to 6, and is stale from then on.
GameStateLoader::GameStateLoader(PassKey, const std::shared_ptr<GameState>& state,
                                 uint64_t generation, const uint64_t& currentGeneration)
    : gameState_(state), generation_(generation), currentGeneration_(currentGeneration) {}

GameStateLoader::~GameStateLoader() {
    // A state that is already gone took its events with it, so nothing is left to unsubscribe.
    if (auto state = gameState_.lock()) {
        state->FallbackAction.Unsubscribe(fallBackAction_);
        UnsubscribePasses(*state);
    }
}

void GameStateLoader::Subscribe() {
    // Passes may complete long after the loader is gone (a posted completion), so the
    // actions hold the loader weakly.
    std::weak_ptr<GameStateLoader> self = weak_from_this();
    fallBackAction_ = [self](const std::string& message) {
        if (auto loader = self.lock()) loader->FallBack(message);
    };
    firstPassAction_ = [self] {
        if (auto loader = self.lock()) loader->FirstPassCompleted();
    };
    completeAction_ = [self] {
        if (auto loader = self.lock()) loader->CompleteLoad();
    };
    if (auto state = gameState_.lock()) {
        state->FallbackAction.Subscribe(fallBackAction_);
        state->DataLoaded.Subscribe(firstPassAction_);
        state->LogicLoaded.Subscribe(completeAction_);
    }
}

// Failures are passed on even after the load has completed, since only staleness is checked here.
void GameStateLoader::FallBack(const std::string& message) {
    if (Stale()) return;
    Fallback(message);
}

void GameStateLoader::FirstPassCompleted() {
    auto state = gameState_.lock();
    if (!state || completed_) return;
    if (Stale()) {
        engine::Log::Info(std::string(state->VoidByState()) +
                          ": data pass completed after the state was left; ignored");
        return;
    }
    // With the base OnLogicLoad, LogicLoaded is raised at once, so CompleteLoad can run before
    // this call returns.
    state->OnLogicLoad();
}

void GameStateLoader::CompleteLoad() {
    auto state = gameState_.lock();
    if (!state || completed_ || Stale()) return;
    // The flag is needed besides the unsubscribing: a pass raises a snapshot of its subscribers,
    // which can still contain these actions.
    completed_ = true;
    UnsubscribePasses(*state);
    engine::Log::Info("Game state loaded: " + std::string(state->VoidByState()));
}

void GameStateLoader::UnsubscribePasses(GameState& state) {
    state.DataLoaded.Unsubscribe(firstPassAction_);
    state.LogicLoaded.Unsubscribe(completeAction_);
}

}  // namespace tharnvale
