#pragma once
// The hub, the refuge of the cursed humans.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class NexusState final : public GameState {
public:
    std::string_view VoidByState() const override { return "NexusState"; }
};

}  // namespace tharnvale
