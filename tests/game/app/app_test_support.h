#pragma once
// An engine over a fresh profile folder, with a started application object and its state
// machine built, as after the first frame of the game.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/app/app_helper.h"
#include "game/app/game_state.h"
#include "game/app/game_state_switcher.h"
#include "game/progression/player_entity.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        PlayerEntity::LocalConfig = PlayerData();
        engine::Log::SetStderr(false);
    }
    ~AppTest() override { engine::Log::SetStderr(true); }

    // Adds the application object; its start-up runs at once, the first frame builds the
    // state machine and enters the first state.
    AppHelper& StartApp(bool firstFrame = true) {
        app = engine.CreateObject("app").AddComponent<AppHelper>();
        if (firstFrame) engine.Frame(kFrame);
        return *app;
    }
    void Frame() { engine.Frame(kFrame); }
    const std::shared_ptr<GameState>& CurrentState() const {
        return GameStateSwitcher::instance()->currentState();
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    AppHelper* app = nullptr;
};

}  // namespace tharnvale::testing
