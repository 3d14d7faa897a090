#pragma once
// The one-against-one arena; no transition requests it yet.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class ArenaOneXOneState final : public GameState {
public:
    std::string_view VoidByState() const override { return "ArenaOneXOneState"; }
};

}  // namespace tharnvale
