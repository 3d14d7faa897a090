/*
 * Looks up a state's name in a table indexed by its number, with a fixed fallback for numbers
 * outside it.
 */
#include "game/base/game_states.h"

#include <array>

namespace tharnvale {
namespace {

// The order must follow the enum's values: LobbyState is 3, so it stands fourth.
constexpr std::array<std::string_view, kGameStateCount> kNames = {
    "EnterGameState",   "CharacterCreationState", "LoginState",
    "LobbyState",       "OpenWorldState",         "NexusState",
    "SingleArenaState", "ArenaOneXOneState",      "DisconnectState",
};

}  // namespace

std::string_view GameStateName(GameStates state) {
    const int index = static_cast<int>(state);
    if (index < 0 || index >= kGameStateCount) return "UnknownGameState";
    return kNames[static_cast<size_t>(index)];
}

}  // namespace tharnvale
