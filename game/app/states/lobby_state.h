#pragma once
// The lobby: the account's characters, one of them shown.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class LobbyState final : public GameState {
public:
    std::string_view VoidByState() const override { return "LobbyState"; }
};

}  // namespace tharnvale
