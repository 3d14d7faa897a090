#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/core/block_recycler.h"

namespace engine {

namespace {

// What a wait of `seconds` asks of the summed clock. The frame time and the wait are each
// rounded to float once, so whole frames meant to meet the wait can sum a few parts in ten
// million short of it; that share is forgiven, as the tweens forgive it.
double WaitLength(double seconds) {
    constexpr double kShortfall = 1e-6;
    return seconds > 0 ? seconds * (1.0 - kShortfall) : seconds;
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& task : tasks_) {
        task->stopped = true;
        task->root.Reset();
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine,
                                      std::vector<std::shared_ptr<RoutineTask>>& ownerTasks) {
    RoutineHandle handle;
    if (!routine.Valid() || routine.Done()) return handle;
    auto task = std::allocate_shared<RoutineTask>(RecyclingAllocator<RoutineTask>());
    task->id = nextId_++;
    task->owner = owner;
    task->scheduler = this;
    task->leaf = routine.handle_;
    routine.handle_.promise().task = task.get();
    task->root = std::move(routine);
    task->slot = tasks_.size();
    const size_t room = tasks_.capacity();
    tasks_.push_back(task);
    // The waiting lists hold running tasks (and a stopped one until its pass comes): they
    // grow with the list of all, not each on its own later, when more wait at once than ever.
    // Only those no pass walks now: the spare lists a pass walks are given room as it begins.
    if (tasks_.capacity() != room)
        for (auto* list : {&fixedWaiters_, &frameWaiters_, &endWaiters_})
            list->reserve(tasks_.capacity());

    // Forget finished routines before the owner's list grows without bound.
    if (ownerTasks.size() >= 16) {
        std::erase_if(ownerTasks, [](const auto& t) { return !t->Alive(); });
    }
    ownerTasks.push_back(task);

    handle.task_ = task;
    handle.owner_ = owner;
    handle.id_ = task->id;
    Resume(task);
    return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto task = handle.task_.lock();
    if (task && task->Alive()) {
        task->stopped = true;
        if (!task->running) Retire(*task);
    }
}

void RoutineScheduler::StopAll(std::vector<std::shared_ptr<RoutineTask>>& ownerTasks) {
    // Retiring may run destructors of routine locals that start or stop routines of the
    // same owner, so work on a detached list.
    std::vector<std::shared_ptr<RoutineTask>> tasks;
    tasks.swap(ownerTasks);
    for (auto& task : tasks) {
        if (!task->Alive()) continue;
        task->stopped = true;
        if (!task->running) Retire(*task);
    }
    // A pooled object stops everything on every return and starts again on the next use:
    // the owner keeps its list's storage unless the retiring started something new.
    if (ownerTasks.empty()) {
        tasks.clear();
        ownerTasks.swap(tasks);
    }
}

void RoutineScheduler::Suspend(RoutineTask& task, Routine::Handle leaf, detail::WaitAwaiter& wait) {
    task.leaf = leaf;
    task.wait = wait.kind;
    task.frameStamp = time_.frameCount;
    auto self = task.shared_from_this();
    switch (wait.kind) {
        case WaitKind::FixedStep:
            fixedWaiters_.push_back(std::move(self));
            break;
        case WaitKind::EndOfFrame:
            endWaiters_.push_back(std::move(self));
            break;
        case WaitKind::Seconds:
            task.deadline = time_.scaledSeconds + WaitLength(wait.amount);
            frameWaiters_.push_back(std::move(self));
            break;
        case WaitKind::RealSeconds:
            task.deadline = time_.realtimeSinceStartup + WaitLength(wait.amount);
            frameWaiters_.push_back(std::move(self));
            break;
        case WaitKind::Until:
            task.predicate = std::move(wait.predicate);
            frameWaiters_.push_back(std::move(self));
            break;
        case WaitKind::NextFrame:
        case WaitKind::None:
            frameWaiters_.push_back(std::move(self));
            break;
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineTask>& task) {
    task->running = true;
    task->wait = WaitKind::None;
    task->leaf.resume();
    task->running = false;
    if (!task->Alive()) Retire(*task);
}

void RoutineScheduler::Retire(RoutineTask& task) {
    if (task.running) return;
    auto keep = task.shared_from_this();
    // Out of the list by moving the last task into its slot: a pooled effect starts and
    // retires routines on every use, and a slot costs no lookup and no allocation.
    if (task.slot < tasks_.size() && tasks_[task.slot].get() == &task) {
        std::shared_ptr<RoutineTask>& last = tasks_.back();
        last->slot = task.slot;
        tasks_[task.slot] = std::move(last);
        tasks_.pop_back();
        task.slot = RoutineTask::kNoSlot;
    }
    task.predicate = nullptr;
    task.leaf = {};
    task.root.Reset();
}

bool RoutineScheduler::FrameWaitReady(const RoutineTask& task) const {
    if (task.frameStamp >= time_.frameCount) return false;  // never in the frame it waited
    switch (task.wait) {
        case WaitKind::Seconds:
            return time_.scaledSeconds >= task.deadline;
        case WaitKind::RealSeconds:
            return time_.realtimeSinceStartup >= task.deadline;
        case WaitKind::Until:
            return !task.predicate || task.predicate();
        default:
            return true;
    }
}

void RoutineScheduler::RoomForAll(std::vector<std::shared_ptr<RoutineTask>>& list) const {
    if (list.capacity() < tasks_.capacity()) list.reserve(tasks_.capacity());
}

void RoutineScheduler::ResumeFixedStep() {
    scratch_.clear();
    RoomForAll(scratch_);
    scratch_.swap(fixedWaiters_);
    for (auto& task : scratch_)
        if (task->Alive() && task->wait == WaitKind::FixedStep) Resume(task);
    scratch_.clear();
}

// The three lists trade their storage every frame instead of making new ones.
void RoutineScheduler::ResumeFrameWaits() {
    std::vector<std::shared_ptr<RoutineTask>> pending;
    pending.swap(framePending_);
    pending.clear();
    RoomForAll(pending);
    pending.swap(frameWaiters_);
    std::vector<std::shared_ptr<RoutineTask>> still;
    still.swap(frameStill_);
    still.clear();
    still.reserve(pending.size());
    RoomForAll(still);
    for (auto& task : pending) {
        if (!task->Alive()) continue;
        if (FrameWaitReady(*task))
            Resume(task);
        else
            still.push_back(std::move(task));
    }
    // Those still waiting keep their place ahead of waits registered during this pass.
    still.insert(still.end(), std::make_move_iterator(frameWaiters_.begin()),
                 std::make_move_iterator(frameWaiters_.end()));
    frameWaiters_.swap(still);
    still.clear();
    frameStill_.swap(still);
    pending.clear();
    framePending_.swap(pending);
}

void RoutineScheduler::ResumeEndOfFrame() {
    std::vector<std::shared_ptr<RoutineTask>> pending;
    pending.swap(endPending_);
    pending.clear();
    RoomForAll(pending);
    pending.swap(endWaiters_);
    for (auto& task : pending)
        if (task->Alive() && task->wait == WaitKind::EndOfFrame) Resume(task);
    pending.clear();
    endPending_.swap(pending);
}

}  // namespace engine
