#pragma once
// One pass of a game state: an ordered list of executors, each asked in turn to run its
// operation for the pass, the next one starting when the previous one reports ready.
//
// Executors that report within their operation make the whole list complete inside the
// call that started it; one that reports later resumes the list from that later call.
//
// Each report is tied to the list and to the executor's place in it: a report from an
// executor that is not the one the list waits for (it was enqueued here but is still
// finishing work for an older list, or it reports twice) is ignored, a list completes at
// most once, and a cancelled list ignores everything. The list must be owned by a
// shared_ptr (Create) so that late reports can find out whether it still exists.

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "game/base/state_task_executor.h"

namespace tharnvale {

// Enqueuing an executor that lacks the list's operation, or enqueuing one twice.
class TaskListError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TaskListExecutor : public std::enable_shared_from_this<TaskListExecutor> {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    static std::shared_ptr<TaskListExecutor> Create(std::string methodName);
    TaskListExecutor(PassKey, std::string methodName);

    // A state's name for a data or logic pass, "Dispose" for a dispose pass.
    const std::string& StateMethodName() const { return stateMethodName_; }

    // Binds the executor's operation for this list and gives it this list's failure handler
    // and a ready action tied to this place in the list. Throws TaskListError, leaving the
    // list as it was, when the executor has no such operation or is already enqueued.
    void Enqueue(IStateTaskExecutor& executor);

    // Sets the completion and failure handler, then asks the first executor.
    void StartTask(engine::Action<> onComplete, engine::Action<const std::string&> fallback);

    // The list of a state being left: nothing further runs and later reports are ignored.
    void Cancel();

    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool cancelled() const { return cancelled_; }
    size_t waitingCount() const { return queue_.size(); }

private:
    struct Task {
        uint64_t ticket;
        std::string executorName;
        engine::Action<> operation;
    };

    void Next();
    void OnReady(uint64_t ticket, const std::string& executorName);
    void OnFallBack(const std::string& message) const;

    std::string stateMethodName_;
    std::deque<Task> queue_;
    std::vector<const IStateTaskExecutor*> enqueued_;
    engine::Action<const std::string&> falback_;
    engine::Action<> oncompleted_;
    uint64_t nextTicket_ = 1;
    uint64_t awaited_ = 0;  // the ticket of the executor asked last; 0 while none is asked
    bool started_ = false;
    bool completed_ = false;
    bool cancelled_ = false;
};

}  // namespace tharnvale
