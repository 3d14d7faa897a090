#pragma once
// The lobby: the account's characters, the first one shown. The data pass runs no list: it
// switches the rig off, stops the ambience, starts a new character record, empties the pool
// and refreshes the character list, whose answer starts the logic pass. The refresh is asked
// from the application's queue, after the leaving state's last hooks (the previous lobby's
// Clear) have run, so a reload finds the list it asked for. Leaving appends Clear to the
// dispose report, after the state machine's own continuation.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class LobbyState final : public GameState {
public:
    std::string_view VoidByState() const override { return "LobbyState"; }
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;

private:
    void Loaded();
};

}  // namespace tharnvale
