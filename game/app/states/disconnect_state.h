#pragma once
// The database connection was lost; leads back to the login state.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class DisconnectState final : public GameState {
public:
    std::string_view VoidByState() const override { return "DisconnectState"; }
};

}  // namespace tharnvale
