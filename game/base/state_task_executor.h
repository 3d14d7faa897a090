#pragma once
// What a manager offers to the task lists of the game states.
//
// A task list asks each of its executors to do its share for one state: it calls the
// executor's operation named after the state ("LobbyState", ...) or "Dispose", and waits
// until the executor calls the ready action it was given. Executors list their operations
// once, in a table the list searches by name:
//
//   class EntityManager : public Singleton<EntityManager>,
//                         public StateTaskExecutor<EntityManager> {
//   public:
//       static std::span<const Row> StateOperations() {
//           static constexpr Row rows[] = {{"LobbyState", &EntityManager::LobbyState},
//                                          {"Dispose", &EntityManager::Dispose}};
//           return rows;
//       }
//       void LobbyState() { ...; ReadyAction()(); }
//   };
//
// An operation that finishes later (after a scene load, a fade, a database answer) keeps a
// copy of ReadyAction() from when it started and calls that copy: a newer list may have
// given the executor a new ready action meanwhile, and the old report must reach the old
// list, which then ignores it.

#include <span>
#include <string>
#include <string_view>

#include "engine/core/action.h"
#include "game/base/type_name.h"

namespace tharnvale {

class IStateTaskExecutor {
public:
    virtual ~IStateTaskExecutor() = default;

    // Each stores the last action given.
    virtual void SetFallBack(engine::Action<const std::string&> onFallBack) = 0;
    virtual void SetOnReady(engine::Action<> onReady) = 0;

    // The operation for a list of that name, bound to this executor; null when it has none.
    virtual engine::Action<> FindStateOperation(std::string_view name) = 0;
    // For messages.
    virtual std::string ExecutorName() const = 0;
};

template <class T>
class StateTaskExecutor : public IStateTaskExecutor {
public:
    struct Row {
        std::string_view name;
        void (T::*operation)();
    };

    void SetFallBack(engine::Action<const std::string&> onFallBack) override {
        fallBack_ = std::move(onFallBack);
    }
    void SetOnReady(engine::Action<> onReady) override { onReady_ = std::move(onReady); }

    engine::Action<> FindStateOperation(std::string_view name) override {
        for (const Row& row : T::StateOperations())
            if (row.name == name) return engine::Bind(static_cast<T*>(this), row.operation);
        return nullptr;
    }
    std::string ExecutorName() const override { return QualifiedTypeName<T>(); }

protected:
    const engine::Action<>& ReadyAction() const { return onReady_; }
    const engine::Action<const std::string&>& FallBackAction() const { return fallBack_; }

private:
    engine::Action<> onReady_;
    engine::Action<const std::string&> fallBack_;
};

}  // namespace tharnvale
