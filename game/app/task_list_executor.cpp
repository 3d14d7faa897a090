/*
 * Runs the operations of several executors one after another. Enqueue looks up each operation and
 * hands the executor callbacks carrying a ticket; StartTask asks the first, and each accepted
 * ready report moves on to the next until the queue is empty and the completion action runs.
 * Progress rests on awaited_, which a report's ticket must match.
 */
#include "game/app/task_list_executor.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tharnvale {

std::shared_ptr<TaskListExecutor> TaskListExecutor::Create(std::string methodName) {
    return std::make_shared<TaskListExecutor>(PassKey(), std::move(methodName));
}

TaskListExecutor::TaskListExecutor(PassKey, std::string methodName)
    : stateMethodName_(std::move(methodName)) {}

void TaskListExecutor::Enqueue(IStateTaskExecutor& executor) {
    // Both checks throw before the executor's handlers or the list's members are touched, so a
    // refused executor keeps the handlers it had.
    const std::string name = executor.ExecutorName();
    if (std::find(enqueued_.begin(), enqueued_.end(), &executor) != enqueued_.end())
        throw TaskListError("task list '" + stateMethodName_ + "': " + name +
                            " is already enqueued");
    engine::Action<> operation = executor.FindStateOperation(stateMethodName_);
    if (!operation)
        throw TaskListError("task list '" + stateMethodName_ + "': " + name +
                            " has no operation '" + stateMethodName_ + "'");

    const uint64_t ticket = nextTicket_++;
    // Executors can hold these callbacks long after the pass, so a weak pointer keeps them from
    // prolonging the list's life.
    std::weak_ptr<TaskListExecutor> self = weak_from_this();
    executor.SetFallBack([self](const std::string& message) {
        if (auto list = self.lock()) list->OnFallBack(message);
    });
    executor.SetOnReady([self, ticket, name] {
        if (auto list = self.lock()) list->OnReady(ticket, name);
    });
    enqueued_.push_back(&executor);
    queue_.push_back(Task{ticket, name, std::move(operation)});
}

void TaskListExecutor::StartTask(engine::Action<> onComplete,
                                 engine::Action<const std::string&> fallback) {
    // A second start, or one after Cancel, is dropped along with its handlers, so its onComplete
    // is not called.
    if (started_ || cancelled_) return;
    falback_ = std::move(fallback);
    oncompleted_ = std::move(onComplete);
    started_ = true;
    // The operations and the completion action may release the last outside owner while Next is
    // still using the members.
    const auto keepAlive = shared_from_this();
    Next();
}

void TaskListExecutor::Cancel() {
    cancelled_ = true;
    queue_.clear();
    awaited_ = 0;
}

void TaskListExecutor::Next() {
    if (cancelled_ || completed_) return;
    if (queue_.empty()) {
        // Set before the completion action, so a ready report made from within it is ignored.
        completed_ = true;
        awaited_ = 0;
        oncompleted_();
        return;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    // Must be set before the operation, which may report at once. With tickets 1 and 2, report 1
    // arrives inside the first operation, clears awaited_ and starts 2; a repeated report 1 then
    // fails against 2. The task is a local because such nested calls pop the queue further.
    awaited_ = task.ticket;
    task.operation();
}

void TaskListExecutor::OnReady(uint64_t ticket, const std::string& executorName) {
    if (cancelled_ || completed_ || ticket != awaited_) {
        engine::Log::Warning("Task list '" + stateMethodName_ + "' ignored a ready report of " +
                             executorName + " that it was not waiting for");
        return;
    }
    // Zero matches no ticket, since numbering starts at 1.
    awaited_ = 0;
    const auto keepAlive = shared_from_this();
    Next();
}

void TaskListExecutor::OnFallBack(const std::string& message) const {
    if (!cancelled_) falback_(message);
}

}  // namespace tharnvale
