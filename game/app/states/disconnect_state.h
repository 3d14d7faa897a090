#pragma once
// The database connection was lost: both passes complete at once, the logic pass after asking
// for the login state.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class DisconnectState final : public GameState {
public:
    std::string_view VoidByState() const override { return "DisconnectState"; }
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;
};

}  // namespace tharnvale
