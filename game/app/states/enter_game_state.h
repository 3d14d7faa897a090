#pragma once
// Entry into the game: the window manager's UI root and the empty scene (data pass), the camera
// rig and the entity manager's NPC storages (logic pass), then FullBegin puts up the login
// screen. The load never completes: the login window requests the next state. Leaving it
// runs no list.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class EnterGameState final : public GameState {
public:
    std::string_view VoidByState() const override { return "EnterGameState"; }
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;

private:
    void FullBegin();
};

}  // namespace tharnvale
