/*
 * Drives the global GameStateSwitcher through changes of state and checks the order of the steps,
 * read from one journal that the fake executors and the ListStates write to. The fixture
 * initialises the switcher and then replaces the lobby and login factories, so a change builds a
 * numbered ListState with one immediate executor in each of its lists. A change disposes the
 * current state, then runs the data pass and the logic pass of the next. Executors made with false
 * hold their report until the test releases it, which lets a test stop halfway through a pass or a
 * dispose.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_test_support.h"

#include <memory>
#include <vector>

#include "game/app/game_state_loader.h"
#include "game/app/game_state_switcher.h"
#include "state_fakes.h"

namespace tharnvale {
namespace {

using testing::AppTest;
using testing::InertExecutor;

using ::testing::ElementsAre;
using testing::FakeExecutor;
using testing::Journal;
using testing::ListState;

// The switcher with the lobby and login rows pointed at ListStates over the executors.
class StateSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Init has to come before Use, which writes its factories into the instance.
        GameStateSwitcher::Init(nullptr);
        Use(GameStates::LobbyState, "lobby");
        Use(GameStates::LoginState, "login");
    }
    void Use(GameStates state, std::string label) {
        // The factory stays in the switcher and captures this, so it may only run while the
        // fixture is alive.
        GameStateSwitcher::instance()->SetStateClass(state, [this, label] {
            // The number counts the states of both labels together: a lobby followed by a login
            // gives lobby1 and login2, never login1.
            auto s =
                std::make_shared<ListState>(label + std::to_string(created.size() + 1), journal);
            s->dataExecutors = {&loader};
            s->logicExecutors = {&entities};
            s->disposeExecutors = {&windows};
            // Keeping a reference here lets a test raise events on a state that the switcher has
            // already left.
            created.push_back(s);
            return s;
        });
    }
    const std::shared_ptr<GameState>& current() const {
        return GameStateSwitcher::instance()->currentState();
    }

    // Declared before the executors because their initialisers take it.
    Journal journal;
    FakeExecutor loader{"loader", true, journal};
    FakeExecutor entities{"entities", true, journal};
    FakeExecutor windows{"windows", true, journal};
    std::vector<std::shared_ptr<ListState>> created;
};

TEST_F(StateSwitcherTest, TheFirstChangeLoadsBothPassesWithinTheCall) {
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    EXPECT_THAT(journal, ElementsAre("lobby1.data", "loader.TestState", "lobby1.logic",
                                     "entities.TestState"));
    EXPECT_TRUE(GameStateSwitcher::instance()->gameStateLoader()->completed());
}

TEST_F(StateSwitcherTest, TheNextStateLoadsBeforeTheOldStatesOwnDisposeHook) {
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    journal.clear();
    GameStateSwitcher::ChangeGameState(GameStates::LoginState);
    // The executors of the old state's dispose list finish before login2 is loaded, but the old
    // state's own hook comes last, after both passes of the new one.
    EXPECT_THAT(journal,
                ElementsAre("lobby1.dispose", "windows.Dispose", "login2.data", "loader.TestState",
                            "login2.logic", "entities.TestState", "lobby1.own dispose hook"));
    EXPECT_EQ(current(), created.back());
}

TEST_F(StateSwitcherTest, ARestartLoadsAFreshObjectAndTheOldOneNoLongerReachesTheSwitcher) {
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_NE(created[0], created[1]);
    EXPECT_EQ(current(), created[1]);

    journal.clear();
    // Raising the old object's events by hand shows that the switcher has unsubscribed from it.
    // Only the state's own hook is left to answer, and the current state stays the second object.
    created[0]->DataLoaded.Raise();
    created[0]->LogicLoaded.Raise();
    created[0]->DisposeAction.Raise();
    EXPECT_THAT(journal, ElementsAre("lobby1.own dispose hook"));
    EXPECT_EQ(current(), created[1]);
}

TEST_F(StateSwitcherTest, AChangeAskedForDuringADisposeReplacesTheTargetAndMakesOneState) {
    FakeExecutor fading("fading", false, journal);
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    created[0]->disposeExecutors = {&fading};
    journal.clear();

    // The held dispose keeps this change pending, so the next call only overwrites the target.
    // Without that, the first target would be built as lobby2 before any login state.
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    GameStateSwitcher::ChangeGameState(GameStates::LoginState);
    EXPECT_THAT(journal, ElementsAre("lobby1.dispose", "fading.Dispose"));
    EXPECT_EQ(GameStateSwitcher::instance()->pendingState(), GameStates::LoginState);

    fading.Report();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1]->label(), "login2");
    EXPECT_EQ(current(), created[1]);
    // A repeated report must not finish the dispose a second time, which would make a third state.
    fading.ReportWithLatest();
    EXPECT_EQ(created.size(), 2u);
}

TEST_F(StateSwitcherTest, ALatePassOfAStateBeingLeftNeverStartsItsNextPass) {
    FakeExecutor slowLoader("slowLoader", false, journal);
    GameStateSwitcher::instance()->SetStateClass(GameStates::LobbyState, [&] {
        auto s = std::make_shared<ListState>("slow", journal);
        s->dataExecutors = {&slowLoader};
        created.push_back(s);
        return s;
    });
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    GameStateSwitcher::ChangeGameState(GameStates::LoginState);
    journal.clear();

    // The two ways into the logic pass are both tried: the held executor reporting late, and the
    // event itself. Either would write to the freshly cleared journal if the old state still went
    // on.
    slowLoader.Report();
    created[0]->DataLoaded.Raise();
    EXPECT_THAT(journal, ::testing::IsEmpty());
    EXPECT_TRUE(created[0]->loadCancelled());
}

TEST_F(StateSwitcherTest, EventsKeepOneSubscriptionPerActionAndAResubscriptionMovesToTheEnd) {
    GameStateSwitcher::ChangeGameState(GameStates::LobbyState);
    GameState& state = *current();
    std::vector<int> order;
    const engine::Action<> one = [&] { order.push_back(1); };
    const engine::Action<> two = [&] { order.push_back(2); };
    state.LogicLoaded.Subscribe(one);
    state.LogicLoaded.Subscribe(two);
    // Subscribing an action again removes its earlier place, so the order is 2, 1 and not 1, 2, 1
    // or 1, 2.
    state.LogicLoaded.Subscribe(one);
    state.LogicLoaded.Raise();
    EXPECT_THAT(order, ElementsAre(2, 1));
}

TEST_F(AppTest, EveryStateValueMakesItsOwnClass) {
    // Executors that report at once let each change finish before the next iteration; a held one
    // would leave the change pending and the old state current.
    InertExecutor immediate[] = {InertExecutor(true), InertExecutor(true), InertExecutor(true),
                                 InertExecutor(true)};
    states::OverrideExecutors({&immediate[0], &immediate[1], &immediate[2], &immediate[3]});
    GameStateSwitcher::Init(nullptr);
    // The cast relies on the enum values running from zero without gaps.
    for (int value = 0; value < kGameStateCount; ++value) {
        const auto state = static_cast<GameStates>(value);
        GameStateSwitcher::ChangeGameState(state);
        const auto& current = GameStateSwitcher::instance()->currentState();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->VoidByState(), GameStateName(state));
    }
}

TEST(StateSwitcherNine, InitCallsItsCompletionWithTheTableFilled) {
    bool inited = false;
    // The flag is read straight after Init, so the completion has to run within the call, with
    // instance() already set.
    GameStateSwitcher::Init([&] { inited = GameStateSwitcher::instance() != nullptr; });
    EXPECT_TRUE(inited);
}

}  // namespace
}  // namespace tharnvale
