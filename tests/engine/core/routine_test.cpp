#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "test_components.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class Host : public Component {};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.time().fixedDeltaTime = 0.02f;
        host = engine.CreateObject("host").AddComponent<Host>();
    }
    Engine engine;
    Host* host = nullptr;
    std::vector<std::string> log;
};

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWait) {
    auto r = [this]() -> Routine {
        log.push_back("before");
        co_await NextFrame();
        log.push_back("after");
    };
    RoutineHandle h = host->StartRoutine(r());
    EXPECT_THAT(log, ElementsAre("before"));
    EXPECT_TRUE(h.IsRunning());
    engine.Frame(0.01f);
    EXPECT_THAT(log, ElementsAre("before", "after"));
    EXPECT_FALSE(h.IsRunning());
}

// Each wait kind resumes at its own point of the frame.
TEST_F(RoutineTest, EveryWaitKindResumesAtItsPhase) {
    auto* probe = host->gameObject().AddComponent<engine::testing::Hooked>();
    probe->onUpdate = [this](auto&) { log.push_back("Update"); };
    probe->onFixedUpdate = [this](auto&) { log.push_back("FixedUpdate"); };
    auto waiter = [this](const char* name, detail::WaitAwaiter wait) -> Routine {
        co_await std::move(wait);
        log.push_back(name);
    };
    engine.Frame(0.0f);  // starts the probe
    log.clear();
    host->StartRoutine(waiter("frame", NextFrame()));
    host->StartRoutine(waiter("fixed", FixedStep()));
    host->StartRoutine(waiter("end", EndOfFrame()));
    host->StartRoutine(waiter("until", Until([] { return true; })));
    engine.Frame(0.02f);
    EXPECT_THAT(log, ElementsAre("FixedUpdate", "fixed", "Update", "frame", "until", "end"));
}

// A routine resumed in a pass may start a crowd of others (the waiting lists then grow with
// the list of all tasks): the pass goes on over its own list, and the crowd waits for the next.
TEST_F(RoutineTest, ARoutineResumedInAPassMayStartACrowdThatWaitsForTheNext) {
    struct Case {
        const char* what;
        std::function<detail::WaitAwaiter()> wait;
    };
    const std::vector<Case> cases = {
        {"fixed step", [] { return FixedStep(); }},
        {"next frame", [] { return NextFrame(); }},
        {"end of frame", [] { return EndOfFrame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int started = 0;
        int resumed = 0;
        auto member = [&]() -> Routine {
            co_await c.wait();
            ++resumed;
        };
        auto leader = [&]() -> Routine {
            co_await c.wait();
            for (int i = 0; i < 300; ++i, ++started) host->StartRoutine(member());
            ++resumed;
        };
        host->StartRoutine(leader());
        engine.Frame(0.02f);
        EXPECT_EQ(started, 300);
        EXPECT_EQ(resumed, 1);
        engine.Frame(0.02f);
        EXPECT_EQ(resumed, 301);
    }
}

TEST_F(RoutineTest, SecondsUseScaledTimeAndRealSecondsDoNot) {
    auto waiter = [this](const char* name, detail::WaitAwaiter wait) -> Routine {
        co_await std::move(wait);
        log.push_back(name);
    };
    engine.time().timeScale = 0.5f;
    host->StartRoutine(waiter("scaled", Seconds(0.25f)));
    host->StartRoutine(waiter("real", RealSeconds(0.25f)));
    int frames = 0;
    while (log.size() < 2 && frames < 100) {
        engine.Frame(0.1f);
        ++frames;
        if (log.size() == 1) {
            EXPECT_EQ(log[0], "real");
        }
    }
    EXPECT_THAT(log, ElementsAre("real", "scaled"));
}

TEST_F(RoutineTest, UntilWaitsForItsCondition) {
    bool open = false;
    auto r = [&]() -> Routine {
        co_await Until([&] { return open; });
        log.push_back("through");
    };
    host->StartRoutine(r());
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(log.empty());
    open = true;
    engine.Frame(0.02f);
    EXPECT_THAT(log, ElementsAre("through"));
}

TEST_F(RoutineTest, NestedRoutinesResumeTheCallerAsSoonAsTheyEnd) {
    auto child = [this](int n) -> Routine {
        for (int i = 0; i < n; ++i) {
            log.push_back("child" + std::to_string(i));
            co_await FixedStep();
        }
    };
    auto parent = [&]() -> Routine {
        log.push_back("parent start");
        co_await child(2);
        log.push_back("parent after child");
        co_await child(0);  // ends at once: no wait at all
        log.push_back("parent end");
    };
    RoutineHandle h = host->StartRoutine(parent());
    EXPECT_THAT(log, ElementsAre("parent start", "child0"));
    engine.Frame(0.02f);
    EXPECT_THAT(log, ElementsAre("parent start", "child0", "child1"));
    engine.Frame(0.02f);
    EXPECT_THAT(
        log, ElementsAre("parent start", "child0", "child1", "parent after child", "parent end"));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, StoppingByHandleRunsNothingFurtherAndFreesNestedFrames) {
    // Coroutine parameters are copied into the frames, so the count tells when they die.
    auto shared = std::make_shared<int>(0);
    auto child = [this](std::shared_ptr<int>) -> Routine {
        for (;;) {
            co_await NextFrame();
            log.push_back("child tick");
        }
    };
    auto parent = [&](std::shared_ptr<int> token) -> Routine {
        co_await child(token);
        log.push_back("never");
    };
    RoutineHandle h = host->StartRoutine(parent(shared));
    EXPECT_EQ(shared.use_count(), 3);
    engine.Frame(0.02f);
    host->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(shared.use_count(), 1);  // both coroutine frames are gone
    engine.Frame(0.02f);
    EXPECT_THAT(log, ElementsAre("child tick"));
}

TEST_F(RoutineTest, StoppingOnAnotherComponentDoesNothing) {
    auto r = [this]() -> Routine {
        for (;;) {
            co_await NextFrame();
            log.push_back("tick");
        }
    };
    RoutineHandle h = host->StartRoutine(r());
    Host* other = engine.CreateObject("other").AddComponent<Host>();
    other->StopRoutine(h);
    engine.Frame(0.02f);
    EXPECT_THAT(log, ElementsAre("tick"));
}

TEST_F(RoutineTest, RoutineMayStopItselfAndOthers) {
    RoutineHandle self, victim;
    auto v = [this]() -> Routine {
        co_await NextFrame();
        log.push_back("victim ran");
    };
    auto r = [&]() -> Routine {
        co_await NextFrame();
        host->StopRoutine(victim);
        host->StopRoutine(self);
        log.push_back("rest of this step still runs");
        co_await NextFrame();
        log.push_back("never");
    };
    self = host->StartRoutine(r());
    victim = host->StartRoutine(v());
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_THAT(log, ElementsAre("rest of this step still runs"));
}

TEST_F(RoutineTest, RoutinesStopWhenTheHostIsDeactivatedOrDestroyed) {
    auto r = [this](const char* name) -> Routine {
        for (;;) {
            co_await NextFrame();
            log.push_back(name);
        }
    };
    Host* second = engine.CreateObject("second").AddComponent<Host>();
    RoutineHandle a = host->StartRoutine(r("a"));
    RoutineHandle b = second->StartRoutine(r("b"));
    host->gameObject().SetActive(false);
    engine.Destroy(&second->gameObject());
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    engine.Frame(0.02f);
    EXPECT_TRUE(log.empty());
    // Reactivating does not bring a stopped routine back; starting on an inactive object fails.
    host->gameObject().SetActive(true);
    engine.Frame(0.02f);
    EXPECT_TRUE(log.empty());
    host->gameObject().SetActive(false);
    EXPECT_FALSE(host->StartRoutine(r("c")));
}

TEST_F(RoutineTest, DisablingTheComponentKeepsItsRoutinesRunning) {
    auto r = [this]() -> Routine {
        co_await NextFrame();
        log.push_back("ran");
    };
    host->StartRoutine(r());
    host->SetEnabled(false);
    engine.Frame(0.02f);
    EXPECT_THAT(log, ElementsAre("ran"));
}

TEST_F(RoutineTest, ExceptionStopsTheRoutineAndIsLogged) {
    LogCapture capture;
    Log::SetStderr(false);
    auto r = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    RoutineHandle h = host->StartRoutine(r());
    engine.Frame(0.02f);
    Log::SetStderr(true);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
}

TEST_F(RoutineTest, WaitingOneStepAtATimeCountsPhysicsSteps) {
    int steps = 0;
    auto r = [&]() -> Routine {
        for (;;) {
            co_await FixedStep();
            ++steps;
        }
    };
    host->StartRoutine(r());
    engine.Frame(0.1f);  // five steps of 0.02 s
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(engine.routines().RunningCount(), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A wait of some seconds ends in the frame whose summed frame times reach it, however the
// frame time sits in a float: a flag raised before the wait and lowered after it is seen in
// that many frame lengths after the frame it was raised in. Started after the clock has run
// a while, as a dodge or a stagger is, where a float clock has lost the most.
TEST_F(RoutineTest, AWaitOfSecondsEndsInTheFrameWhoseSummedTimeReachesIt) {
    struct Case {
        float wait;
        float frame;
        int frameLengths;
    };
    const Case cases[] = {
        {0.9f, 0.02f, 45},     {0.9f, 0.05f, 18},      {0.9f, 1.0f / 60, 54}, {0.9f, 0.01f, 90},
        {0.5f, 1.0f / 30, 15}, {0.25f, 1.0f / 60, 15}, {2.0f, 0.02f, 100},    {0.3f, 0.1f, 3},
    };
    for (const Case& c : cases) {
        for (const int before : {0, 137, 4021}) {
            SCOPED_TRACE("wait " + std::to_string(c.wait) + " s at " + std::to_string(c.frame) +
                         " s a frame, after " + std::to_string(before) + " frames");
            Engine run;
            run.time().fixedDeltaTime = 0.02f;
            Host* owner = run.CreateObject("host").AddComponent<Host>();
            for (int i = 0; i < before; ++i) run.Frame(c.frame);
            bool held = false;
            auto hold = [&held](float seconds) -> Routine {
                held = true;
                co_await Seconds(seconds);
                held = false;
            };
            auto starter = [&]() -> Routine {
                co_await NextFrame();
                owner->StartRoutine(hold(c.wait));
            };
            owner->StartRoutine(starter());
            run.Frame(c.frame);  // the starter runs, in the Update part of this frame
            ASSERT_TRUE(held);
            // Counted as a character's step sees it: every frame it is held in, also the one
            // whose routines lower it.
            int framesHeld = 1;
            while (held && framesHeld < 10 * c.frameLengths) {
                run.Frame(c.frame);
                ++framesHeld;
            }
            EXPECT_EQ(framesHeld, c.frameLengths + 1);
        }
    }
}

}  // namespace
}  // namespace engine
