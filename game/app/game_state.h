#pragma once
// Base of the nine application states. A state loads in two passes, data then logic, and is
// left through a dispose pass; each pass ends by raising its event. A state object is made
// fresh for every entry into the state and never reused.
//
// Subscribing to any of the events first removes an equal subscription, so an action is
// never subscribed twice and a re-subscribed action moves to the end.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace tharnvale {

class TaskListExecutor;

class IState {
public:
    virtual ~IState() = default;
    virtual void OnDataLoad() = 0;
    virtual void OnLogicLoad() = 0;
    virtual void Dispose() = 0;
};

class GameState : public IState, public std::enable_shared_from_this<GameState> {
public:
    engine::Event<> DataLoaded;
    engine::Event<> LogicLoaded;
    engine::Event<> DisposeAction;
    engine::Event<const std::string&> FallbackAction;

    // The state class's name, which is also the executors' operation for its passes.
    virtual std::string_view VoidByState() const = 0;

    // Each only raises its event.
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;

    // Called by the state machine when it starts to leave this state: a data or logic pass
    // still running is cancelled, and a pass that a state starts only after an outside
    // answer checks loadCancelled() and starts nothing.
    void CancelLoad();
    bool loadCancelled() const { return loadCancelled_; }

protected:
    GameState() = default;

    // Starts a data or logic pass: failures go to FallbackAction, and completion raises
    // `completion` with the subscribers it has now. Does nothing once the load is cancelled.
    void StartLoadPass(const std::shared_ptr<TaskListExecutor>& list,
                       const engine::Event<>& completion);
    // The same with a step of the state's own as the completion.
    void StartLoadPass(const std::shared_ptr<TaskListExecutor>& list, engine::Action<> completion);
    // Starts the dispose pass, whose completion raises DisposeAction as it stands now.
    void StartDisposePass(const std::shared_ptr<TaskListExecutor>& list);
    // A step run on an outside answer (a list, a load, a room report): it runs only while
    // this state still exists and is not being left; otherwise it logs that and does nothing.
    engine::Action<> WhileLoading(std::string stepName, std::function<void()> step);
    // The same for a step of the dispose pass: it runs while the state object exists.
    engine::Action<> WhileAlive(std::function<void()> step);

private:
    engine::Action<const std::string&> FallbackRaiser();

    std::shared_ptr<TaskListExecutor> loadPass_;
    std::shared_ptr<TaskListExecutor> disposePass_;
    bool loadCancelled_ = false;
};

}  // namespace tharnvale
