/*
 * Drives the UI manager through the fixture's ui object, from the table of window names and
 * templates to state changes, fades and single windows. A state task opens or closes windows and
 * raises the readies counter, so tests reset that counter before each new expectation. Windows are
 * built on first show and then kept, which is why a pointer taken early stays usable and why
 * counts of built and open windows differ. Timed behaviour moves forward through Advance, so a
 * fade is checked by stepping time between calls.
 */
#include <gmock/gmock.h>

#include "engine/audio/audio_source.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/popups/loading_fade.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/windows/death_window.h"
#include "game/ui/windows/lobby_window.h"
#include "game/ui/windows/login_window.h"
#include "game/ui/windows/placeholder_windows.h"
#include "ui_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using W = UIWindowEnum;

TEST(UIWindowEnumTest, IdentifiersAndCollectorKeepTheirPlaces) {
    EXPECT_EQ(WindowName(W::AcceptWindow), "AcceptWindow");
    EXPECT_EQ(WindowName(W::GamePlayWindow), "GamePlayWindow");
    EXPECT_EQ(WindowName(W::WinWindow), "WinWindow");
    // Pins the number itself: a value inserted earlier in the enum would shift it and fail here.
    EXPECT_EQ(static_cast<int>(W::ShowGlobalTravel), 30);
    // Lookup is by exact spelling. The name as the enum spells it is found, while the dictionary
    // spelling on the next line gives nullopt.
    EXPECT_EQ(WindowFromName("ErorrPopUp"), W::ErorrPopUp);
    EXPECT_EQ(WindowFromName("ErrorPopUp"), std::nullopt);

    UICollector misplaced;
    // The second entry stands at position 1 but carries 2. A lookup it cannot answer gives an
    // empty string, not a neighbour's template.
    misplaced.windows = {{"AcceptWindow", 0}, {"ArenaResultWindow", 2}};
    EXPECT_EQ(misplaced.TemplateOf(W::AcceptWindow), "AcceptWindow");
    EXPECT_EQ(misplaced.TemplateOf(W::ArenaRegistrationWindow), "");
    EXPECT_EQ(misplaced.Problems().size(), 2u);  // the count and entry 1
}

TEST_F(UIManagerTest, TheGameCollectorHasATemplateForEveryWindow) {
    EXPECT_THAT(ui->collector().Problems(), IsEmpty());
    // Casts each number below kWindowCount to the enum, so the values have to run from 0 without
    // gaps.
    for (int i = 0; i < kWindowCount; ++i) {
        UIWindow* shown = ui->ShowPopUp(static_cast<W>(i));
        ASSERT_NE(shown, nullptr) << WindowName(static_cast<W>(i));
        EXPECT_EQ(shown->WindowEnum, static_cast<W>(i));
    }
    // Equality shows that each value built a window of its own: a shared one would leave the count
    // short, a duplicate would exceed it.
    EXPECT_EQ(ui->windows().size(), static_cast<size_t>(kWindowCount));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""))
        << ::testing::PrintToString(log.texts());
}

TEST_F(UIManagerTest, FirstStateSetsTheRootUpOnce) {
    EXPECT_EQ(ui->transform().position(), engine::Vector3(0, 999, 0));
    ASSERT_NE(ui->AudioSource(), nullptr);
    EXPECT_FLOAT_EQ(ui->AudioSource()->pitch(), 0.9f);
    // The root is already placed and has its audio source here. Entering the state adds one report
    // but no second AudioSource.
    ui->EnterGameState();
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(ui->gameObject().GetComponents<engine::AudioSource>().size(), 1u);
}

// One row per state task. The open list must be written in enum order, because the actual list is
// sorted before the two are compared.
struct StateCase {
    const char* task;
    int readies;
    std::vector<W> open;
};

TEST_F(UIManagerTest, EachStateTaskPutsUpItsWindowsAndReports) {
    const StateCase cases[] = {
        {"LoginState", 1, {W::LobbyWindow, W::WarningPopUp}},
        {"CharacterCreationState", 1, {W::CharacterCreationWindow}},
        {"LobbyState", 1, {W::LobbyWindow}},
        {"OpenWorldState", 1, {}},
        {"SingleArenaState", 1, {}},
        {"NexusState", 1, {W::GamePlayWindow}},
        {"ArenaOneXOneState", 1, {W::GamePlayWindow}},
        {"DisconnectState", 0, {}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.task);
        // Each round starts with a window and a pop-up open, so a state expected to end with none,
        // such as OpenWorldState, has something to close. The counter is cleared last, so that
        // only the task's own reports count.
        ui->HideAll();
        ui->ShowWindow(W::LobbyWindow);
        ui->ShowPopUp<WarningPopUp>();
        readies = 0;
        engine::Action<> task = ui->FindStateOperation(c.task);
        ASSERT_TRUE(task);
        task();
        EXPECT_EQ(readies, c.readies);
        std::vector<W> open = OpenWindows();
        if (c.readies == 0) continue;  // the disconnect state leaves everything as it was
        std::sort(open.begin(), open.end());
        EXPECT_EQ(open, c.open);
    }
    // The display outlives the loop: ArenaOneXOneState was the last task to show it and set
    // InGame, and DisconnectState changed nothing. NexusState then reuses the same window and
    // turns InGame off.
    ASSERT_NE(ui->GetWindow<GamePlayWindow>(), nullptr);
    EXPECT_TRUE(ui->GetWindow<GamePlayWindow>()->InGame);
    ui->NexusState();
    EXPECT_FALSE(ui->GetWindow<GamePlayWindow>()->InGame);
    EXPECT_GE(ui->GetWindow<GamePlayWindow>()->labelClears(), 2);
}

TEST_F(UIManagerTest, DisposeFadesToBlackAndReportsInALaterFrame) {
    ui->ShowWindow(W::LobbyWindow);
    ui->Dispose();
    EXPECT_EQ(readies, 0);
    LoadingFade* fade = ui->GetWindow<LoadingFade>();
    ASSERT_NE(fade, nullptr);
    EXPECT_THAT(OpenWindows(), ElementsAre(W::LobbyWindow, W::LoadingFade));
    // Half a second takes the fade to black. The report has to be in after one more step of 0.02
    // s, and a further second must not bring another.
    Advance(0.5f);
    EXPECT_GE(fade->blackAlpha(), 0.99f);
    Advance(0.02f);
    EXPECT_EQ(readies, 1);
    Advance(1.0f);
    EXPECT_EQ(readies, 1);
}

// A cut-scene fade and the one from Dispose share a single LoadingFade. Whatever the order, the
// manager reports once and the screen ends black.
TEST_F(UIManagerTest, DisposeReportsWhicheverFadeStartsFirst) {
    struct Case {
        const char* name;
        bool cutSceneFirst;
        bool fadeIn;       // OnLoadIn, else OnLoadOut
        int cutSceneDone;  // how often the cut-scene fade's callback runs
    };
    const Case cases[] = {
        {"fade in, then dispose", true, true, 0},
        {"fade out, then dispose", true, false, 0},
        {"dispose, then fade in", false, true, 1},  // the screen goes black as it asked
        {"dispose, then fade out", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is kept from case to case, so both counters start again from zero here.
        readies = 0;
        LoadingFade* fade = ui->ShowPopUp<LoadingFade>();
        int done = 0;
        const auto cutScene = [&] {
            if (c.fadeIn)
                fade->OnLoadIn([&] { ++done; });
            else
                fade->OnLoadOut([&] { ++done; }, false);
        };
        if (c.cutSceneFirst) cutScene();
        // The two requests lie 0.2 s or more apart, so the second arrives while the first fade is
        // still under way. The 2 s afterwards give both time to finish.
        Advance(0.2f);
        ui->Dispose();
        Advance(0.2f);
        if (!c.cutSceneFirst) cutScene();
        Advance(2.0f);
        EXPECT_EQ(readies, 1);
        EXPECT_EQ(done, c.cutSceneDone);
        EXPECT_GE(fade->blackAlpha(), 0.99f);
    }
}

TEST_F(UIManagerTest, ExclusiveShowClosesEverythingAndPopUpsStack) {
    ui->ShowWindow<LoginWindow>();
    ui->ShowPopUp<WarningPopUp>();
    // Pop-ups can be shown by class or by enum value, and both ways leave the windows beneath
    // open.
    ui->ShowPopUp(W::ErorrPopUp);
    EXPECT_THAT(OpenWindows(), ElementsAre(W::LoginWindow, W::WarningPopUp, W::ErorrPopUp));
    EXPECT_EQ(ui->currentWindowEnum(), W::LoginWindow);

    // An exclusive show closes the login window and both pop-ups at once.
    ui->ShowWindow(W::LobbyWindow);
    EXPECT_THAT(OpenWindows(), ElementsAre(W::LobbyWindow));
    EXPECT_EQ(ui->currentWindowEnum(), W::LoginWindow);  // only the show by class moves it
    EXPECT_EQ(ui->previosWindow(), ui->GetWindow<LoginWindow>());

    ui->ShowWindow<LoginWindow>();
    EXPECT_THAT(OpenWindows(), ElementsAre(W::LoginWindow));
    // Four windows were built: login, lobby and two pop-ups. Showing the login window again reuses
    // the first one.
    EXPECT_EQ(ui->windows().size(), 4u);  // built once, kept
}

TEST_F(UIManagerTest, LookupsNeverBuildAndHidingAnAbsentWindowIsHarmless) {
    EXPECT_EQ(ui->GetWindow(W::DeathWindow), nullptr);
    EXPECT_EQ(ui->GetWindow<DeathWindow>(), nullptr);
    EXPECT_EQ(ui->HideWindow<DeathWindow>(), nullptr);
    EXPECT_TRUE(ui->windows().empty());
    ui->ShowPopUp<WarningPopUp>();
    // Hiding returns the window it closed, and GetWindow still finds it, because a closed window
    // stays registered.
    EXPECT_EQ(ui->HideWindow<WarningPopUp>(), ui->GetWindow(W::WarningPopUp));
    EXPECT_THAT(OpenWindows(), IsEmpty());
}

// A window that listens to a game event while it is open.
class ListeningWindow : public UIWindow {
public:
    // Must be set before the window opens or closes, since both listener methods dereference it.
    engine::Event<>* source = nullptr;

protected:
    void AddListeners() override { *source += engine::Bind(this, &ListeningWindow::Heard); }
    // Builds a new binding equal to the one added. Removal works because the event matches object
    // and method, not the binding instance.
    void RemoveListeners() override { *source -= engine::Bind(this, &ListeningWindow::Heard); }

private:
    void Heard() {}
};

TEST_F(UIManagerTest, OpeningAnOpenWindowDoesNotAddItsListenersAgain) {
    engine::Event<> changed;
    auto* window = engine.CreateObject("Listening").AddComponent<ListeningWindow>();
    window->source = &changed;
    // Puts the window in a known closed state, so the first Open really adds the listener and the
    // second is the repeat under test.
    window->Close();
    window->Open();
    window->Open();
    EXPECT_EQ(changed.Count(), 1u);
    window->Close();
    window->Close();
    EXPECT_EQ(changed.Count(), 0u);
}

TEST_F(UIManagerTest, KeyedFadesRestartTheStoredTween) {
    std::vector<float> first, second;
    const int key = ui->NewAnimationKey();
    EXPECT_NE(key, ui->NewAnimationKey());
    ui->AnimateAlfa([&](float v) { first.push_back(v); }, 1.0f, key);
    Advance(0.5f);
    // The key already holds a tween, so the new callback and the 0.2 s are ignored and the stored
    // 1 s tween starts over with its first callback.
    ui->AnimateAlfa([&](float v) { second.push_back(v); }, 0.2f, key);
    EXPECT_TRUE(second.empty());
    EXPECT_FLOAT_EQ(first.back(), 0.0f);  // back to the start
    ui->StopAnimationAlpha(key);
    const size_t seen = first.size();
    // A stopped tween stays stored but sends no more values.
    Advance(0.5f);
    EXPECT_EQ(first.size(), seen);
    // Without a duration this replays the stored tween, still with the first callback, so second
    // stays empty until the key is killed.
    ui->AnimateAlfa([&](float v) { second.push_back(v); }, key);
    Advance(1.1f);
    EXPECT_FLOAT_EQ(first.back(), 1.0f);
    EXPECT_TRUE(second.empty());
    ui->KillAnimationAlpha(key);
    EXPECT_FALSE(ui->HasAnimation(key));
    // After the kill the key is free, so this call's own callback and values apply: it starts near
    // 0.9 and ends at 0.
    ui->AnimateAlfa([&](float v) { second.push_back(v); }, 0.9f, 1.0f, key);
    Advance(1.1f);
    EXPECT_NEAR(second.front(), 0.9f, 0.01f);
    EXPECT_FLOAT_EQ(second.back(), 0.0f);
}

}  // namespace
}  // namespace tharnvale::testing
