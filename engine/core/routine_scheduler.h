#pragma once
// Keeps every started routine and resumes each at its point of the frame.

#include <memory>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

struct RoutineTask : std::enable_shared_from_this<RoutineTask> {
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    uint64_t id = 0;
    size_t slot = kNoSlot;  // its place in the scheduler's list while running
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    Routine root;
    Routine::Handle leaf;  // the innermost frame, where the routine is suspended
    WaitKind wait = WaitKind::None;
    double deadline = 0;
    int64_t frameStamp = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool finished = false;
    bool stopped = false;
    bool failed = false;

    bool Alive() const { return !finished && !stopped && !failed; }
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait. The owner's list keeps the task so the owner
    // can stop everything it started.
    RoutineHandle Start(Component* owner, Routine routine,
                        std::vector<std::shared_ptr<RoutineTask>>& ownerTasks);
    void Stop(const RoutineHandle& handle);
    void StopAll(std::vector<std::shared_ptr<RoutineTask>>& ownerTasks);

    void ResumeFixedStep();
    void ResumeFrameWaits();
    void ResumeEndOfFrame();

    size_t RunningCount() const { return tasks_.size(); }

    // Called by the wait awaiters.
    void Suspend(RoutineTask& task, Routine::Handle leaf, detail::WaitAwaiter& wait);

private:
    void Resume(const std::shared_ptr<RoutineTask>& task);
    void Retire(RoutineTask& task);
    bool FrameWaitReady(const RoutineTask& task) const;
    // Room in an empty list for every task there is, before a pass hands it out to fill.
    void RoomForAll(std::vector<std::shared_ptr<RoutineTask>>& list) const;

    const TimeState& time_;
    uint64_t nextId_ = 1;
    std::vector<std::shared_ptr<RoutineTask>> tasks_;  // every running task, in no order
    std::vector<std::shared_ptr<RoutineTask>> fixedWaiters_;
    std::vector<std::shared_ptr<RoutineTask>> frameWaiters_;
    std::vector<std::shared_ptr<RoutineTask>> endWaiters_;
    std::vector<std::shared_ptr<RoutineTask>> scratch_;
    // Spare storage for the frame and end-of-frame passes, empty between passes.
    std::vector<std::shared_ptr<RoutineTask>> framePending_;
    std::vector<std::shared_ptr<RoutineTask>> frameStill_;
    std::vector<std::shared_ptr<RoutineTask>> endPending_;
};

}  // namespace engine
