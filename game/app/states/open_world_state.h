#pragma once
// The open world.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class OpenWorldState final : public GameState {
public:
    std::string_view VoidByState() const override { return "OpenWorldState"; }
};

}  // namespace tharnvale
