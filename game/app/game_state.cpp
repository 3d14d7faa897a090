/*
 * Starts a state's passes and turns their outcome into its events. The callbacks made by
 * WhileLoading, WhileAlive and FallbackRaiser hold the state weakly and lock it when they run, so
 * a late answer neither keeps a left state alive nor reaches a destroyed one. loadCancelled_ is
 * set once and never cleared; it stops new load passes but not the dispose pass.
 */
#include "game/app/game_state.h"

#include "engine/core/log.h"
#include "game/app/task_list_executor.h"

namespace tharnvale {

void GameState::OnDataLoad() {
    DataLoaded.Raise();
}

void GameState::OnLogicLoad() {
    LogicLoaded.Raise();
}

void GameState::Dispose() {
    DisposeAction.Raise();
}

void GameState::CancelLoad() {
    // Set before the cancel, so that whatever the cancel sets off already finds new load passes
    // refused.
    loadCancelled_ = true;
    if (loadPass_) loadPass_->Cancel();
}

void GameState::StartLoadPass(const std::shared_ptr<TaskListExecutor>& list,
                              const engine::Event<>& completion) {
    if (loadCancelled_) {
        engine::Log::Info(std::string(VoidByState()) + ": pass '" + list->StateMethodName() +
                          "' not started, the state is being left");
        return;
    }
    // The completion is the event's subscribers at this moment, not at completion time.
    loadPass_ = list;
    list->StartTask([snapshot = completion] { snapshot.Raise(); }, FallbackRaiser());
}

void GameState::StartLoadPass(const std::shared_ptr<TaskListExecutor>& list,
                              engine::Action<> completion) {
    if (loadCancelled_) {
        engine::Log::Info(std::string(VoidByState()) + ": pass '" + list->StateMethodName() +
                          "' not started, the state is being left");
        return;
    }
    loadPass_ = list;
    list->StartTask(std::move(completion), FallbackRaiser());
}

// There is no loadCancelled_ check, because the switcher calls CancelLoad before Dispose and a
// check would block the dispose pass. Hooks on DisposeAction must be subscribed before this call
// to be in the snapshot.
void GameState::StartDisposePass(const std::shared_ptr<TaskListExecutor>& list) {
    disposePass_ = list;
    list->StartTask([snapshot = DisposeAction] { snapshot.Raise(); }, FallbackRaiser());
}

engine::Action<> GameState::WhileLoading(std::string stepName, std::function<void()> step) {
    // The state must be owned by a shared_ptr by now; in a constructor this pointer would be empty
    // and the step would silently never run.
    std::weak_ptr<GameState> self = weak_from_this();
    return [self, stepName = std::move(stepName), step = std::move(step)] {
        // The lock is held until the step returns, so the step may itself cause the state to be
        // released.
        const std::shared_ptr<GameState> state = self.lock();
        if (!state) return;
        if (state->loadCancelled()) {
            engine::Log::Info(std::string(state->VoidByState()) + ": " + stepName +
                              " not run, the state is being left");
            return;
        }
        step();
    };
}

engine::Action<> GameState::WhileAlive(std::function<void()> step) {
    std::weak_ptr<GameState> self = weak_from_this();
    return [self, step = std::move(step)] {
        if (const std::shared_ptr<GameState> state = self.lock()) step();
    };
}

engine::Action<const std::string&> GameState::FallbackRaiser() {
    std::weak_ptr<GameState> self = weak_from_this();
    return [self](const std::string& message) {
        if (auto state = self.lock()) state->FallbackAction.Raise(message);
    };
}

}  // namespace tharnvale
