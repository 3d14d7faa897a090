#pragma once
// Back at the login screen after a lost connection.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class LoginState final : public GameState {
public:
    std::string_view VoidByState() const override { return "LoginState"; }
};

}  // namespace tharnvale
