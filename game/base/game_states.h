#pragma once
// The application's states. Each value's name is also its state class's name and the name
// of the task executors' operation for that state.

#include <string_view>

namespace tharnvale {

enum class GameStates : int {
    EnterGameState = 0,
    CharacterCreationState = 1,
    LoginState = 2,
    LobbyState = 3,
    OpenWorldState = 4,
    NexusState = 5,
    SingleArenaState = 6,
    ArenaOneXOneState = 7,
    DisconnectState = 8,
};

inline constexpr int kGameStateCount = 9;

std::string_view GameStateName(GameStates state);

}  // namespace tharnvale
