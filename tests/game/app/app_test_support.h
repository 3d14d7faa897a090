#pragma once
// An engine over a fresh profile folder, with a started application object and its state
// machine built, as after the first frame of the game. The states' executors are inert (they
// never report), so the first state stays in its data pass and loads no scene: these tests
// are about the application object, not the states.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/app/app_helper.h"
#include "game/app/game_state.h"
#include "game/app/game_state_switcher.h"
#include "game/app/states/state_services.h"
#include "game/progression/player_entity.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {

// An executor of every state operation that never reports, or reports at once.
class InertExecutor final : public StateTaskExecutor<InertExecutor> {
public:
    static std::span<const Row> StateOperations() {
        static constexpr Row rows[] = {
            {"EnterGameState", &InertExecutor::Nothing},
            {"LoginState", &InertExecutor::Nothing},
            {"CharacterCreationState", &InertExecutor::Nothing},
            {"LobbyState", &InertExecutor::Nothing},
            {"OpenWorldState", &InertExecutor::Nothing},
            {"NexusState", &InertExecutor::Nothing},
            {"SingleArenaState", &InertExecutor::Nothing},
            {"ArenaOneXOneState", &InertExecutor::Nothing},
            {"DisconnectState", &InertExecutor::Nothing},
            {"Dispose", &InertExecutor::Nothing},
        };
        return rows;
    }
    explicit InertExecutor(bool reports = false) : reports_(reports) {}
    void Nothing() {
        if (reports_) ReadyAction()();
    }

private:
    bool reports_;
};

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        PlayerEntity::LocalConfig = PlayerData();
        engine::Log::SetStderr(false);
        states::OverrideExecutors({&inert[0], &inert[1], &inert[2], &inert[3]});
    }
    ~AppTest() override {
        states::OverrideExecutors({});
        engine::Log::SetStderr(true);
    }

    InertExecutor inert[4];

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
