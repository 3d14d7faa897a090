/*
 * Drives the application object frame by frame and checks its two kinds of pending work: a queue
 * of posted actions and a single request for the next state. Tests post or request through app,
 * call Frame() to have the work carried out, then look at the current state, the counters or the
 * captured log. Within a frame the actions run first and the state change follows, so an action
 * still sees the old state. The last tests cover start-up, the start scene and the objects that
 * survive a scene load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "engine/audio/audio_source.h"
#include "engine/core/platform.h"
#include "engine/core/scenes.h"
#include "engine/tween/tweens.h"
#include "game/app/sound/audio_manager.h"
#include "game/base/persistent_object.h"
#include "game/data/pool/entity_objects_system.h"

namespace tharnvale {
namespace {

using testing::AppTest;
using ::testing::ElementsAre;

class DeferredQueueTest : public AppTest {
protected:
    // StartApp also runs the first frame, so the first state is already entered and the next
    // Frame() handles only what the test posts.
    void SetUp() override { StartApp(); }
};

// A posted operation on an object: equal to every other post of the same operation.
struct Counter {
    int hits = 0;
    void Hit() { ++hits; }
};

// Five posts go in: push 1, hit, push 2, an equal hit and a null. The frame must leave the order
// 1, 2 and a single hit, as the equal post is dropped while the first one waits and the null is
// ignored.
TEST_F(DeferredQueueTest, ActionsRunOnceInPostingOrderAndNeverWithinThePost) {
    std::vector<int> order;
    Counter counter;
    // Kept in a variable so that the same action can be posted again once it has run.
    const engine::Action<> hit = engine::Bind(&counter, &Counter::Hit);
    app->DeferredInvoke([&] { order.push_back(1); });
    app->DeferredInvoke(hit);
    app->DeferredInvoke([&] { order.push_back(2); });
    app->DeferredInvoke(engine::Bind(&counter, &Counter::Hit));  // equal to the one waiting
    app->DeferredInvoke(nullptr);
    EXPECT_TRUE(order.empty());

    Frame();
    EXPECT_THAT(order, ElementsAre(1, 2));
    EXPECT_EQ(counter.hits, 1);

    app->DeferredInvoke(hit);  // no longer waiting, so it runs again
    Frame();
    EXPECT_EQ(counter.hits, 2);
}

// The first action posts a third while the second is still waiting. The new one goes to the back
// of the queue but does not wait for another frame, so a single Frame() leaves the application
// idle.
TEST_F(DeferredQueueTest, AnActionPostedWhileDrainingRunsInTheSameDrainAfterTheWaitingOnes) {
    std::vector<std::string> order;
    app->DeferredInvoke([&] {
        order.push_back("first");
        app->DeferredInvoke([&] { order.push_back("posted by first"); });
    });
    app->DeferredInvoke([&] { order.push_back("second"); });
    Frame();
    EXPECT_THAT(order, ElementsAre("first", "second", "posted by first"));
    EXPECT_TRUE(app->idle());
}

TEST_F(DeferredQueueTest, AFailingActionIsReportedAndTheOthersStillRun) {
    // Anything can be thrown in C++, so the cases go beyond std::exception. Only that one carries
    // a message to log; the others are reported with the fixed text "it threw".
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* logged;
    };
    struct NotAnException {};
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error("boom"); },
         "A deferred action failed: boom"},
        {"int", [] { throw 7; }, "A deferred action failed: it threw"},
        {"text", [] { throw "boom"; }, "A deferred action failed: it threw"},
        {"struct", [] { throw NotAnException{}; }, "A deferred action failed: it threw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        int ran = 0;
        app->DeferredInvoke(c.fail);
        app->DeferredInvoke([&] { ++ran; });
        // Two frames, so that a surviving action left in the queue by the failure would run again
        // and make the count 2.
        Frame();
        Frame();
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        app->DeferredInvoke([&] { ++ran; });  // later frames still run
        Frame();
        EXPECT_EQ(ran, 2);
    }
}

// Worker threads post while the main thread runs frames: every post runs exactly once, in
// each thread's posting order, and nothing is left waiting once the workers are done and
// one more frame has run.
TEST_F(DeferredQueueTest, PostsFromWorkerThreadsAreNeitherLostNorRunTwice) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // One slot for each post, 8000 in all. These three are not atomic because they are touched
    // only inside posted actions, which run in Frame() on the main thread, and by the final
    // checks.
    std::vector<int> runs(kThreads * kPerThread, 0);
    // Starts at -1 so that a thread's first post, number 0, passes the check for following its
    // predecessor.
    std::vector<int> lastSeen(kThreads, -1);
    bool outOfOrder = false;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            AppHelper& shared = Singleton<AppHelper>::Current();
            for (int i = 0; i < kPerThread; ++i)
                shared.DeferredInvoke([&, t, i] {
                    // Each thread owns its own run of 2000 slots: thread 2, post 5 counts in slot
                    // 4005.
                    ++runs[static_cast<size_t>(t * kPerThread + i)];
                    if (lastSeen[static_cast<size_t>(t)] != i - 1) outOfOrder = true;
                    lastSeen[static_cast<size_t>(t)] = i;
                });
            // Raised only after the thread's last post, so when the main loop sees all four, no
            // further post can come.
            finished.fetch_add(1);
        });
    while (finished.load() < kThreads) Frame();
    for (auto& worker : workers) worker.join();
    // Posts that arrived after the loop's last drain are still waiting, and this frame runs them.
    Frame();

    EXPECT_FALSE(outOfOrder);
    // A lost post leaves 0 in its slot and a repeated one leaves 2, so counting the ones finds
    // both.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), kThreads * kPerThread);
    EXPECT_EQ(app->waitingActions(), 0u);
}

// Many threads post the same bound operation before a frame: it runs once.
TEST_F(DeferredQueueTest, EqualPostsFromManyThreadsRunOnce) {
    // Needs no lock or atomic: the workers only bind and post, and Hit runs on the main thread in
    // the frame after the joins. No frame runs in between, so the first post is still waiting when
    // the other 7999 arrive.
    Counter counter;
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                Singleton<AppHelper>::Current().DeferredInvoke(
                    engine::Bind(&counter, &Counter::Hit));
        });
    for (auto& worker : workers) worker.join();
    Frame();
    EXPECT_EQ(counter.hits, 1);
}

class StateRequestTest : public AppTest {
protected:
    void SetUp() override { StartApp(); }
    // Lists, in order, the states named in the log. The prefix "Game state: " is 12 characters
    // long, so "Game state: LoginState" gives "LoginState"; other lines are skipped.
    std::vector<std::string> LoadedStates(const engine::LogCapture& log) const {
        std::vector<std::string> out;
        for (const std::string& line : log.texts())
            if (line.rfind("Game state: ", 0) == 0) out.push_back(line.substr(12));
        return out;
    }
};

TEST_F(StateRequestTest, TheCurrentStateIsReloadedOnlyWhenForced) {
    // A copy of the shared pointer, not a reference to the switcher's own. It keeps the old state
    // alive, so a reloaded state cannot take the same address and pass for the old one.
    const std::shared_ptr<GameState> entered = CurrentState();
    app->AddNextState(GameStates::EnterGameState, false);
    Frame();
    EXPECT_EQ(CurrentState(), entered);

    app->AddNextState(GameStates::EnterGameState, true);
    Frame();
    const std::shared_ptr<GameState> reloaded = CurrentState();
    EXPECT_NE(reloaded, entered);
    EXPECT_EQ(reloaded->VoidByState(), "EnterGameState");

    // Restarting needs no state or flag from the caller and acts like a forced request for the
    // current state: a new object with the same name.
    app->RestartCurrentState();
    Frame();
    EXPECT_NE(CurrentState(), reloaded);
    EXPECT_EQ(CurrentState()->VoidByState(), "EnterGameState");
}

TEST_F(StateRequestTest, OfTwoRequestsBeforeAFrameOnlyTheLaterOneIsCarriedOut) {
    engine::LogCapture log;
    app->AddNextState(GameStates::LobbyState, false);
    app->AddNextState(GameStates::LoginState, false);
    Frame();
    EXPECT_THAT(LoadedStates(log), ElementsAre("LoginState"));

    // Drops the line from the first change, so the check below sees only what the next two
    // requests cause.
    log.Clear();
    // On its own this would reload the login state. The request after it takes its place and,
    // being unforced and for the state already current, leads to no load at all.
    app->RestartCurrentState();
    app->AddNextState(GameStates::LoginState, false);  // the force flag is replaced too
    Frame();
    EXPECT_TRUE(LoadedStates(log).empty());
}

// Asks for the login state from its own logic pass, as the disconnected state does.
class AskingState final : public GameState {
public:
    std::string_view VoidByState() const override { return "DisconnectState"; }
    void OnLogicLoad() override {
        // Asked for before LogicLoaded is raised, so the request arrives while the change to this
        // state is still under way.
        Singleton<AppHelper>::Current().AddNextState(GameStates::LoginState, false);
        LogicLoaded.Raise();
    }
};

TEST_F(StateRequestTest, ARequestMadeDuringAChangeIsCarriedOutAtTheNextFrame) {
    GameStateSwitcher::instance()->SetStateClass(GameStates::DisconnectState,
                                                 [] { return std::make_shared<AskingState>(); });
    app->AddNextState(GameStates::DisconnectState, false);
    Frame();
    // After one frame the asking state is current and its own request is still pending, which is
    // why the application is not idle. The request must neither be lost nor be carried out inside
    // the running change.
    EXPECT_EQ(app->currentGameState(), GameStates::DisconnectState);
    EXPECT_EQ(app->nextGameState(), GameStates::LoginState);
    EXPECT_FALSE(app->idle());
    Frame();
    EXPECT_EQ(app->currentGameState(), GameStates::LoginState);
    EXPECT_EQ(CurrentState()->VoidByState(), "LoginState");
}

TEST_F(StateRequestTest, ActionsRunBeforeTheChangeOfTheSameFrame) {
    std::string seen;
    // The change is requested before the action is posted, so the result shows that the order
    // within a frame is fixed and does not depend on which call came first.
    app->AddNextState(GameStates::LobbyState, false);
    app->DeferredInvoke([&] { seen = std::string(CurrentState()->VoidByState()); });
    Frame();
    EXPECT_EQ(seen, "EnterGameState");
    EXPECT_EQ(CurrentState()->VoidByState(), "LobbyState");
}

TEST_F(AppTest, StartUpRunsOnceAndTheFirstFrameEntersTheFirstState) {
    // Set before StartApp, because the list of screen widths is made during start-up; the native
    // width 2400 is its last entry.
    engine.platform().nativeWidth = 2400;
    engine.platform().nativeHeight = 1080;
    engine::LogCapture log;
    // Without the first frame, so the checks up to the next Frame() see what start-up alone has
    // done.
    StartApp(false);
    EXPECT_TRUE(app->inited());
    // No frame has run yet, so the first state is still waiting to be entered.
    EXPECT_FALSE(app->idle());
    EXPECT_EQ(engine::Application::backgroundLoadingPriority(),
              engine::ThreadPriority::BelowNormal);
    EXPECT_TRUE(Singleton<AudioManager>::Current().inited());
    ASSERT_NE(Singleton<AudioManager>::Current().channelB(), nullptr);
    EXPECT_EQ(Singleton<AudioManager>::Current().channelB()->clip()->key, "Brave");
    EXPECT_NE(Singleton<EntityObjectsSystem>::Current().GetMetaItem(31115), nullptr);
    for (bool filled :
         {AppHelper::CharacterViewData() != nullptr, AppHelper::CharacterBalance() != nullptr,
          AppHelper::CharacterInfoAttack() != nullptr, AppHelper::HairStorage() != nullptr,
          AppHelper::MetaItemStorage() != nullptr, AppHelper::SpecialStorage() != nullptr,
          AppHelper::SpellsStorage() != nullptr, AppHelper::SubjectEntityStorage() != nullptr,
          AppHelper::AudioContainer() != nullptr, AppHelper::NPCB() != nullptr,
          AppHelper::NPCConstructor() != nullptr, AppHelper::SceneLocationData() != nullptr})
        EXPECT_TRUE(filled);
    EXPECT_NE(engine.FindSystem<engine::Tweens>(), nullptr);
    ASSERT_TRUE(AppHelper::ScreenSizes());
    EXPECT_THAT(AppHelper::ScreenSizes()->widths, ElementsAre(1067, 1420, 1707, 2400));
    // The value read before any state has been entered; the frame below changes it to
    // EnterGameState.
    EXPECT_EQ(app->currentGameState(), GameStates::DisconnectState);

    Frame();
    EXPECT_EQ(app->currentGameState(), GameStates::EnterGameState);
    ASSERT_TRUE(CurrentState());
    EXPECT_EQ(CurrentState()->VoidByState(), "EnterGameState");
    EXPECT_TRUE(app->idle());
    EXPECT_TRUE(log.Contains("Game state: EnterGameState"));

    // Becoming active again does not run the sequence again.
    app->gameObject().SetActive(false);
    app->gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(app->currentGameState(), GameStates::EnterGameState);
}

TEST_F(AppTest, TheStartSceneCarriesThePersistentManagers) {
    engine::LogCapture log;
    std::string error;
    // The scene brings its own application object, so StartApp is not called here and app stays
    // null; the test finds the object through its singleton.
    ASSERT_TRUE(engine.scenes().LoadNow("Start", &error)) << error;
    Frame();
    AppHelper& started = Singleton<AppHelper>::Current();
    EXPECT_EQ(started.gameObject().name(), "AppHelper");
    EXPECT_EQ(Singleton<EntityObjectsSystem>::Current().gameObject().name(), "EntityObjectsSystem");
    EXPECT_EQ(started.currentGameState(), GameStates::EnterGameState);
    EXPECT_TRUE(log.Contains("Settings record"));
    EXPECT_TRUE(log.Contains("Offline record loaded"));

    // Every manager of the start scene outlives the next scene; the start view does not.
    std::vector<engine::Ref<engine::SceneObject>> managers;
    // Held as Refs, which test false once their object is destroyed, so they can still be asked
    // after the next scene has replaced this one.
    for (PersistentObject* kept : engine.FindAll<PersistentObject>())
        managers.emplace_back(kept->gameObject());
    EXPECT_GE(managers.size(), 5u);
    ASSERT_TRUE(
        engine.scenes().BuildScene(nlohmann::json::parse(R"({"objects": []})"), "Empty", &error));
    for (const auto& manager : managers) EXPECT_TRUE(manager);
    // Comparing addresses shows that the same application object is still the current one, not a
    // new one in its place.
    EXPECT_EQ(&Singleton<AppHelper>::Current(), &started);
}

// Uses a bare engine without the application, so the component alone accounts for the difference
// between the two objects.
TEST(PersistentObject, KeepsItsObjectAcrossSceneLoads) {
    engine::Engine engine;
    engine::SceneObject& kept = engine.CreateObject("kept");
    kept.AddComponent<PersistentObject>();
    engine::SceneObject& dropped = engine.CreateObject("dropped");
    // Taken before the scene is built: afterwards the plain reference to the dropped object may no
    // longer be used, while its Ref simply tests false.
    const engine::Ref<engine::SceneObject> keptRef(kept), droppedRef(dropped);

    ASSERT_TRUE(
        engine.scenes().BuildScene(nlohmann::json::parse(R"({"objects": []})"), "empty", nullptr));
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
}

}  // namespace
}  // namespace tharnvale
