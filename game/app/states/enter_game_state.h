#pragma once
// Entry into the game: prepares the windows, the camera and the characters, then
// shows the login screen.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class EnterGameState final : public GameState {
public:
    std::string_view VoidByState() const override { return "EnterGameState"; }
};

}  // namespace tharnvale
