#pragma once
// The one-against-one arena; no transition requests it (scripts can): the "Abyss" scene, then
// the player's character rises without its resurrection delay. Leaving leaves the room.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class ArenaOneXOneState final : public GameState {
public:
    std::string_view VoidByState() const override { return "ArenaOneXOneState"; }
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;

private:
    void Invade();
};

}  // namespace tharnvale
