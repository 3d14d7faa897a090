/*
 * Replaces the current state in a fixed order: cancel its load, dispose it, create the next one,
 * attach a loader and start the data pass. Change ends by calling Dispose, and control comes back
 * through DisposeAction, at once or later, into OnCurrentDisposed, which loads pendingState_.
 * generation_ rises both on leaving and on loading, which makes earlier loaders stale. When passes
 * complete at once these calls nest on one stack, which is why left states are parked in
 * leftStates_.
 */
#include "game/app/game_state_switcher.h"

#include <string>

#include "engine/core/log.h"
#include "game/app/game_state.h"
#include "game/app/game_state_loader.h"
#include "game/app/states/arena_one_x_one_state.h"
#include "game/app/states/character_creation_state.h"
#include "game/app/states/disconnect_state.h"
#include "game/app/states/enter_game_state.h"
#include "game/app/states/lobby_state.h"
#include "game/app/states/login_state.h"
#include "game/app/states/nexus_state.h"
#include "game/app/states/open_world_state.h"
#include "game/app/states/single_arena_state.h"

namespace tharnvale {

std::shared_ptr<GameStateSwitcher> GameStateSwitcher::instance_;

namespace {

template <class S>
GameStateSwitcher::StateFactory FactoryOf() {
    // A factory is stored instead of an object, so each load gets a state with fresh events and
    // flags.
    return [] { return std::make_shared<S>(); };
}

}  // namespace

GameStateSwitcher::GameStateSwitcher(PassKey) {
    auto set = [this](GameStates s, StateFactory f) {
        // The enumerator is used as the index directly, so its value must stay below
        // kGameStateCount.
        gameStatesCollection_[static_cast<size_t>(s)] = std::move(f);
    };
    set(GameStates::EnterGameState, FactoryOf<EnterGameState>());
    set(GameStates::CharacterCreationState, FactoryOf<CharacterCreationState>());
    set(GameStates::LoginState, FactoryOf<LoginState>());
    set(GameStates::LobbyState, FactoryOf<LobbyState>());
    set(GameStates::OpenWorldState, FactoryOf<OpenWorldState>());
    set(GameStates::NexusState, FactoryOf<NexusState>());
    set(GameStates::SingleArenaState, FactoryOf<SingleArenaState>());
    set(GameStates::ArenaOneXOneState, FactoryOf<ArenaOneXOneState>());
    set(GameStates::DisconnectState, FactoryOf<DisconnectState>());
}

GameStateSwitcher::~GameStateSwitcher() {
    // The loader unsubscribes from its state, so it goes first.
    gameStateLoader_.reset();
}

void GameStateSwitcher::Init(engine::Action<> inited) {
    auto switcher = std::make_shared<GameStateSwitcher>(PassKey());
    std::weak_ptr<GameStateSwitcher> self = switcher;
    // The switcher owns this action, so a strong pointer inside it would form a cycle and keep the
    // switcher alive for good.
    switcher->disposedAction_ = [self] {
        if (auto s = self.lock()) s->OnCurrentDisposed();
    };
    // Set before `inited` runs, so that the callback can already ask for a state.
    instance_ = std::move(switcher);
    inited();
}

void GameStateSwitcher::ChangeGameState(GameStates state, std::string_view /*comment*/) {
    if (!instance_) {
        engine::Log::Error("GameStateSwitcher: change to " + std::string(GameStateName(state)) +
                           " before Init; ignored");
        return;
    }
    // A state may call Init during the change and replace instance_; this copy keeps the running
    // switcher alive until Change returns.
    const auto keepAlive = instance_;
    keepAlive->Change(state);
}

void GameStateSwitcher::SetStateClass(GameStates state, StateFactory factory) {
    // Takes effect at the next load of that state; an instance already running is not touched.
    gameStatesCollection_[static_cast<size_t>(state)] = std::move(factory);
}

void GameStateSwitcher::Change(GameStates state) {
    // A depth above zero means this call came from inside another Change, where a parked state may
    // still have calls on the stack and must not be destroyed.
    if (depth_ == 0) leftStates_.clear();
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};

    // True for the first change, and also after a load that found no class, since the old state
    // was already moved away.
    if (!currentState_) {
        Load(state);
        return;
    }
    if (pendingState_) {
        engine::Log::Info("Game state change to " + std::string(GameStateName(state)) +
                          " replaces " + std::string(GameStateName(*pendingState_)) + " while " +
                          std::string(currentState_->VoidByState()) + " is being disposed");
        // If A is being left for B and C is asked for, C takes B's place and B is never created.
        pendingState_ = state;
        return;
    }
    // Set before Dispose, which may complete at once: OnCurrentDisposed ignores a report when
    // nothing is pending.
    pendingState_ = state;
    // From here on the current state's load, if still running, is stale.
    ++generation_;
    // OnCurrentDisposed empties currentState_ while Dispose may still be running, so the calls
    // below go through this copy.
    const std::shared_ptr<GameState> leaving = currentState_;
    leaving->CancelLoad();
    // First subscriber, so the next state's load starts before any hook the state attaches
    // during its own Dispose.
    leaving->DisposeAction.Subscribe(disposedAction_);
    engine::Log::Info("Leaving game state " + std::string(leaving->VoidByState()));
    leaving->Dispose();
}

void GameStateSwitcher::OnCurrentDisposed() {
    if (!pendingState_ || !currentState_) return;
    currentState_->DisposeAction.Unsubscribe(disposedAction_);
    const GameStates next = *pendingState_;
    // Cleared before Load, so a change asked for during the new state's load starts a proper leave
    // instead of only replacing the target.
    pendingState_.reset();
    leftStates_.push_back(std::move(currentState_));
    Load(next);
}

void GameStateSwitcher::Load(GameStates state) {
    const StateFactory& factory = gameStatesCollection_[static_cast<size_t>(state)];
    std::shared_ptr<GameState> created = factory ? factory() : nullptr;
    if (!created) {
        engine::Log::Error("GameStateSwitcher: no class for " + std::string(GameStateName(state)));
        return;
    }
    currentState_ = created;
    // The first load runs as 1; leaving it raises the counter to 2 and the next load runs as 3, so
    // the first loader is stale from the start of the dispose.
    ++generation_;
    // The loader must subscribe before OnDataLoad, because a data pass takes its completion's
    // subscribers when it starts.
    gameStateLoader_ = GameStateLoader::Create(created, generation_, generation_);
    engine::Log::Info("Game state: " + std::string(created->VoidByState()));
    created->OnDataLoad();
}

}  // namespace tharnvale
