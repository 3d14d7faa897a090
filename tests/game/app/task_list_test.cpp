/*
 * Checks how TaskListExecutor runs its executors one after another, calling on each the operation
 * named in Create and starting the next only when the current one reports. A list is filled with
 * Enqueue and then started with StartTask, which takes the completion and the failure handler. The
 * fake executors log each call and either report at once or wait for the test to do it, so the
 * tests can send reports late, twice, or to a list that is cancelled or gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/app/task_list_executor.h"
#include "state_fakes.h"

namespace tharnvale {
namespace {

using ::testing::ElementsAre;
using testing::FakeExecutor;
using ::testing::HasSubstr;
using testing::Journal;
using testing::LoaderOnlyExecutor;

// Counts calls instead of setting a flag, so that a second completion shows. The action captures
// this, so a Completion must stay where it was made: a copy's action would still count on the
// original.
struct Completion {
    int count = 0;
    engine::Action<> action = [this] { ++count; };
};

TEST(TaskList, ImmediateExecutorsCompleteWithinTheCallThatStartsTheList) {
    Journal journal;
    FakeExecutor a("a", true, journal), b("b", true, journal);
    Completion done;
    auto list = TaskListExecutor::Create("TestState");
    list->Enqueue(a);
    list->Enqueue(b);
    list->StartTask(done.action, nullptr);
    EXPECT_THAT(journal, ElementsAre("a.TestState", "b.TestState"));
    EXPECT_EQ(done.count, 1);

    // An empty list has no report to wait for, so StartTask itself has to complete it.
    auto empty = TaskListExecutor::Create("Dispose");
    Completion emptyDone;
    empty->StartTask(emptyDone.action, nullptr);
    EXPECT_EQ(emptyDone.count, 1);
}

TEST(TaskList, AnExecutorThatReportsLaterResumesTheListFromItsReport) {
    Journal journal;
    FakeExecutor a("a", true, journal), slow("slow", false, journal), c("c", true, journal);
    Completion done;
    auto list = TaskListExecutor::Create("TestState");
    for (FakeExecutor* e : {&a, &slow, &c}) list->Enqueue(*e);
    list->StartTask(done.action, nullptr);
    EXPECT_THAT(journal, ElementsAre("a.TestState", "slow.TestState"));
    EXPECT_EQ(done.count, 0);

    // The rest of the list runs inside this call: c starts, reports at once and completes the list
    // before Report returns.
    slow.Report();
    EXPECT_THAT(journal, ElementsAre("a.TestState", "slow.TestState", "c.TestState"));
    EXPECT_EQ(done.count, 1);
}

TEST(TaskList, EnqueuingAnExecutorWithoutTheOperationOrTwiceIsAClearError) {
    Journal journal;
    LoaderOnlyExecutor loader;
    FakeExecutor a("a", true, journal);
    auto list = TaskListExecutor::Create("Dispose");
    // A try block rather than EXPECT_THROW, because the message is checked too. The error comes
    // from Enqueue, so a missing operation is found before anything has run.
    try {
        list->Enqueue(loader);
        FAIL() << "no error";
    } catch (const TaskListError& e) {
        EXPECT_THAT(e.what(), HasSubstr("LoaderOnlyExecutor has no operation 'Dispose'"));
    }
    list->Enqueue(a);
    EXPECT_THROW(list->Enqueue(a), TaskListError);
    // Both rejected calls leave the list as it was: one entry waits, and the run below disposes a
    // once.
    EXPECT_EQ(list->waitingCount(), 1u);

    Completion done;
    list->StartTask(done.action, nullptr);
    EXPECT_THAT(journal, ElementsAre("a.Dispose"));
    EXPECT_EQ(done.count, 1);
}

// An executor still working for an older list is enqueued in a newer one: its old report
// must not advance the newer list out of turn, and no list completes twice.
TEST(TaskList, ReportsOfAnExecutorNotBeingWaitedForAreIgnored) {
    Journal journal;
    FakeExecutor shared("shared", false, journal), first("first", false, journal);
    Completion oldDone, newDone;

    auto oldList = TaskListExecutor::Create("TestState");
    oldList->Enqueue(shared);
    // Starts shared on TestState and leaves its report open, so shared is still busy when the
    // newer list takes it in.
    oldList->StartTask(oldDone.action, nullptr);

    auto newList = TaskListExecutor::Create("Dispose");
    newList->Enqueue(first);
    newList->Enqueue(shared);
    newList->StartTask(newDone.action, nullptr);
    EXPECT_THAT(journal, ElementsAre("shared.TestState", "first.Dispose"));

    shared.ReportWithLatest();  // the new list waits for `first`, not for `shared`
    EXPECT_THAT(journal, ElementsAre("shared.TestState", "first.Dispose"));
    EXPECT_EQ(newDone.count, 0);

    shared.Report();  // the old task's own report reaches the old list
    EXPECT_EQ(oldDone.count, 1);

    // Now the new list reaches shared and calls its Dispose, so the next report from shared is the
    // one that completes it.
    first.Report();
    EXPECT_THAT(journal, ElementsAre("shared.TestState", "first.Dispose", "shared.Dispose"));
    shared.Report();
    EXPECT_EQ(newDone.count, 1);

    // Both lists are finished, and further reports must leave each count at 1.
    shared.ReportWithLatest();
    first.ReportWithLatest();
    EXPECT_EQ(newDone.count, 1);
    EXPECT_EQ(oldDone.count, 1);
}

TEST(TaskList, ACancelledListRunsNothingFurther) {
    Journal journal;
    FakeExecutor slow("slow", false, journal), next("next", true, journal);
    Completion done;
    auto list = TaskListExecutor::Create("TestState");
    list->Enqueue(slow);
    list->Enqueue(next);
    list->StartTask(done.action, nullptr);
    // The executor already running is not stopped. Its report is ignored, so next never starts and
    // the completion is not called.
    list->Cancel();
    slow.Report();
    EXPECT_THAT(journal, ElementsAre("slow.TestState"));
    EXPECT_EQ(done.count, 0);
}

TEST(TaskList, FailuresReachTheHandlerSetWhenTheListStarts) {
    Journal journal;
    FakeExecutor slow("slow", false, journal);
    std::vector<std::string> failures;
    auto list = TaskListExecutor::Create("TestState");
    list->Enqueue(slow);  // before the handler is known
    list->StartTask(nullptr, [&](const std::string& m) { failures.push_back(m); });
    // The executor was enqueued before the handler was given, so the handler has to be looked up
    // when the failure arrives, not bound in Enqueue.
    slow.Fail("scene missing");
    EXPECT_THAT(failures, ElementsAre("scene missing"));
}

TEST(TaskList, ReportsAfterTheListIsGoneAreHarmless) {
    Journal journal;
    FakeExecutor slow("slow", false, journal);
    {
        auto list = TaskListExecutor::Create("TestState");
        list->Enqueue(slow);
        // The block drops the test's handle to the list while slow still holds its report, so the
        // calls below arrive with no list to act on.
        list->StartTask(nullptr, nullptr);
    }
    slow.Report();
    slow.Fail("late");
    EXPECT_THAT(journal, ElementsAre("slow.TestState"));
}

}  // namespace
}  // namespace tharnvale
