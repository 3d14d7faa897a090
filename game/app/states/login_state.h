#pragma once
// Back at the login screen after a lost connection. The data pass asks only the window manager;
// the logic pass completes, hides the splash screen and then puts the login screen up as the
// entry state does (login scene, settings, login window), with the scene loader's record back
// at the empty scene, so the game is where it is after start-up. Leaving it runs no list.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class LoginState final : public GameState {
public:
    std::string_view VoidByState() const override { return "LoginState"; }
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;
};

}  // namespace tharnvale
