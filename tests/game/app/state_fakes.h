#pragma once
// Executors and states for tests of the state machine: each executor notes every call in a
// shared journal and reports ready at once or when the test says so.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/app/game_state.h"
#include "game/app/task_list_executor.h"
#include "game/base/state_task_executor.h"

namespace tharnvale::testing {

using Journal = std::vector<std::string>;

class FakeExecutor : public StateTaskExecutor<FakeExecutor> {
public:
    FakeExecutor(std::string label, bool immediate, Journal& journal)
        : label_(std::move(label)), immediate_(immediate), journal_(journal) {}

    static std::span<const Row> StateOperations() {
        static constexpr Row rows[] = {{"TestState", &FakeExecutor::TestState},
                                       {"Dispose", &FakeExecutor::Dispose}};
        return rows;
    }
    void TestState() { Run("TestState"); }
    void Dispose() { Run("Dispose"); }

    // Reports the operation that is still running, with the ready action it started with.
    void Report() {
        engine::Action<> ready = std::move(pending_);
        pending_ = nullptr;
        ready();
    }
    // Reports with whatever ready action it was given last, as a careless executor would.
    void ReportWithLatest() { ReadyAction()(); }
    void Fail(const std::string& message) { FallBackAction()(message); }

private:
    void Run(const char* operation) {
        journal_.push_back(label_ + "." + operation);
        if (immediate_)
            ReadyAction()();
        else
            pending_ = ReadyAction();
    }

    std::string label_;
    bool immediate_;
    Journal& journal_;
    engine::Action<> pending_;
};

// An executor without a dispose operation, like the scene loader.
class LoaderOnlyExecutor : public StateTaskExecutor<LoaderOnlyExecutor> {
public:
    static std::span<const Row> StateOperations() {
        static constexpr Row rows[] = {{"TestState", &LoaderOnlyExecutor::TestState}};
        return rows;
    }
    void TestState() { ReadyAction()(); }
};

// A state whose three passes run lists over given executors; its name is "TestState".
class ListState : public GameState {
public:
    ListState(std::string label, Journal& journal) : label_(std::move(label)), journal_(journal) {}

    std::vector<IStateTaskExecutor*> dataExecutors;
    std::vector<IStateTaskExecutor*> logicExecutors;
    std::vector<IStateTaskExecutor*> disposeExecutors;

    std::string_view VoidByState() const override { return "TestState"; }
    const std::string& label() const { return label_; }

    void OnDataLoad() override {
        journal_.push_back(label_ + ".data");
        StartLoadPass(ListOf(std::string(VoidByState()), dataExecutors), DataLoaded);
    }
    void OnLogicLoad() override {
        journal_.push_back(label_ + ".logic");
        StartLoadPass(ListOf(std::string(VoidByState()), logicExecutors), LogicLoaded);
    }
    void Dispose() override {
        journal_.push_back(label_ + ".dispose");
        DisposeAction.Subscribe([journal = &journal_, label = label_] {
            journal->push_back(label + ".own dispose hook");
        });
        StartDisposePass(ListOf("Dispose", disposeExecutors));
    }

private:
    static std::shared_ptr<TaskListExecutor> ListOf(std::string name,
                                                    const std::vector<IStateTaskExecutor*>& all) {
        auto list = TaskListExecutor::Create(std::move(name));
        for (IStateTaskExecutor* executor : all) list->Enqueue(*executor);
        return list;
    }

    std::string label_;
    Journal& journal_;
};

}  // namespace tharnvale::testing
