// The game from its start scene, as the executable runs it, through the roads that used to go
// wrong: a lost connection, the restart after a failed version check, and a lobby reloaded
// after a character was deleted offline.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "game/app/app_helper.h"
#include "game/app/game_state.h"
#include "game/app/game_state_loader.h"
#include "game/app/game_state_switcher.h"
#include "game/app/location_controller.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/ui_window_enum.h"
#include "game/ui/windows/splash_screen.h"
#include "world_state_fakes.h"

namespace tharnvale::testing {
namespace {

class StartSceneTest : public ::testing::Test {
protected:
    StartSceneTest() {
        PlayerEntity::LocalConfig = PlayerData();
        engine::Log::SetStderr(false);
        std::string error;
        if (!engine.scenes().LoadNow("Start", &error)) ADD_FAILURE() << error;
        Frames(40);
    }
    ~StartSceneTest() override {
        PlayerSaveHandler::OFFLINE = false;
        WorldEntryLinks::SetProgress(nullptr);
        engine::Log::SetStderr(true);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(1.0f / 60.0f);
    }
    // Asks as a window would, and lets the change run its course.
    void Request(GameStates state, bool force = false) {
        Singleton<AppHelper>::Current().AddNextState(state, force);
        Frames(60);
    }
    std::string StateName() const {
        const auto& current = GameStateSwitcher::instance()->currentState();
        return current ? std::string(current->VoidByState()) : "none";
    }
    bool Loaded() const {
        const auto& loader = GameStateSwitcher::instance()->gameStateLoader();
        return loader && loader->completed();
    }
    bool Open(UIWindowEnum window) const {
        const UIWindow* w = UISingleton::Current()->GetWindow(window);
        return w && w->isOpen();
    }
    const std::string& Scene() { return engine.scenes().activeScene(); }

    TempProfile profile;
    engine::Engine engine{profile.Options()};
    engine::LogCapture log;
};

TEST_F(StartSceneTest, ALostConnectionEndsAtTheLoginScreenAsAfterStartUp) {
    ASSERT_EQ(StateName(), "EnterGameState");
    ASSERT_EQ(Scene(), "LoginScene");
    // Offline, as the login window's choice leaves it: the lobby lists the profile's record.
    PlayerSaveHandler::OFFLINE = true;
    Request(GameStates::LobbyState);
    ASSERT_TRUE(Loaded());
    ASSERT_EQ(Scene(), "CharacterCreation");
    log.Clear();

    Request(GameStates::DisconnectState);
    Frames(30);
    EXPECT_EQ(StateName(), "LoginState");
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(Scene(), "LoginScene");
    EXPECT_TRUE(Open(UIWindowEnum::LoginWindow));
    EXPECT_FALSE(Open(UIWindowEnum::LoadingFade)) << "the dispose pass's fade is gone";
    EXPECT_FALSE(Singleton<SplashScreen>::Current().blocking()) << "the launch picture is hidden";
    EXPECT_EQ(Singleton<LocationController>::Current().latestScene(), "EmptyScene");

    // The lobby's scene was the loader's last, yet the login scene replaced it.
    Request(GameStates::LobbyState);
    EXPECT_EQ(StateName(), "LobbyState");
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(Scene(), "CharacterCreation");
    EXPECT_TRUE(Open(UIWindowEnum::LobbyWindow));
}

TEST_F(StartSceneTest, AForcedEntryWhileAtTheLoginScreenPutsTheLoginScreenUpAgain) {
    UISingleton& ui = *UISingleton::Current();
    ASSERT_TRUE(Open(UIWindowEnum::LoginWindow));
    // The failed version check's window replaces the login window.
    ui.ShowWindow(UIWindowEnum::FailedVersion);
    const std::shared_ptr<GameState> entered = GameStateSwitcher::instance()->currentState();

    Request(GameStates::EnterGameState);
    EXPECT_EQ(GameStateSwitcher::instance()->currentState(), entered) << "unforced, nothing";
    EXPECT_FALSE(Open(UIWindowEnum::LoginWindow));

    log.Clear();
    Request(GameStates::EnterGameState, true);
    EXPECT_NE(GameStateSwitcher::instance()->currentState(), entered);
    EXPECT_EQ(StateName(), "EnterGameState");
    EXPECT_EQ(Scene(), "LoginScene");
    EXPECT_TRUE(Open(UIWindowEnum::LoginWindow));
    EXPECT_FALSE(Open(UIWindowEnum::FailedVersion));
    EXPECT_TRUE(log.Contains("Game state: EnterGameState"));
}

TEST_F(StartSceneTest, ALobbyReloadedAfterAnOfflineDeleteListsTheCharactersLeft) {
    FakeProgress progress;
    progress.stored = {"Ann", "Bo"};
    WorldEntryLinks::SetProgress(&progress);
    Request(GameStates::LobbyState);
    ASSERT_TRUE(Loaded());
    ASSERT_TRUE(log.Contains("[fake] SelectCharacterByIndex(0) of 2"));

    // Deleted offline: the list is read again at once, and the lobby restarts.
    progress.stored = {"Bo"};
    log.Clear();
    Singleton<AppHelper>::Current().RestartCurrentState();
    Frames(60);
    EXPECT_EQ(StateName(), "LobbyState");
    EXPECT_TRUE(Loaded());
    EXPECT_TRUE(log.Contains("[fake] Clear"));
    EXPECT_TRUE(log.Contains("[fake] SelectCharacterByIndex(0) of 1"));
    EXPECT_EQ(progress.list, std::vector<std::string>{"Bo"});
}

}  // namespace
}  // namespace tharnvale::testing
