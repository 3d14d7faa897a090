#pragma once
// The single arena.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class SingleArenaState final : public GameState {
public:
    std::string_view VoidByState() const override { return "SingleArenaState"; }
};

}  // namespace tharnvale
