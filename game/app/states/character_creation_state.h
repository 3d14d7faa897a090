#pragma once
// The creation screen, with its preview character and camera.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class CharacterCreationState final : public GameState {
public:
    std::string_view VoidByState() const override { return "CharacterCreationState"; }
};

}  // namespace tharnvale
