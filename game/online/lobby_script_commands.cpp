/*
 * Adds the script step that waits until the lobby lists a room with enough players. Registration
 * hands the driver both the step builder and its argument check; the step then compares the wanted
 * count with the largest one in the manager's cached rooms.
 */
#include "game/online/lobby_script_commands.h"

#include <string>
#include <vector>

#include "engine/core/text/number_text.h"
#include "engine/runner/script.h"
#include "game/online/room_service_manager.h"

namespace tharnvale {
namespace {

using engine::ScriptStep;
using Args = std::vector<std::string>;

std::size_t MostPlayersListed() {
    std::size_t most = 0;
    // With no cached rooms the result stays 0, which satisfies no accepted command, since N must
    // be at least 1.
    for (const auto& [name, summary] : RoomServiceManager::Current().cachedRooms())
        most = std::max(most, summary.players);
    return most;
}

std::string CheckExpectLobby(const Args& a) {
    const std::string usage = "expect-lobby players N within S";
    const auto n = engine::NumberText::ParseInt(a[1]);
    if (a[0] != "players" || !n || *n < 1 || a[2] != "within" || !engine::ScriptNumber(a[3]) ||
        *engine::ScriptNumber(a[3]) <= 0)
        return usage;
    return {};
}

ScriptStep ExpectLobby(const Args& a) {
    // Both numbers are dereferenced unchecked, so the arguments must have passed CheckExpectLobby
    // first.
    const std::size_t wanted = static_cast<std::size_t>(*engine::NumberText::ParseInt(a[1]));
    ScriptStep step;
    step.until = [wanted] { return MostPlayersListed() >= wanted; };
    step.untilRealSeconds = *engine::ScriptNumber(a[3]);
    step.untilFailure =
        "expect-lobby: no room of " + a[1] + " players listed within " + a[3] + " s";
    return step;
}

}  // namespace

void RegisterLobbyScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register("expect-lobby", 4, 4, ExpectLobby, CheckExpectLobby);
}

}  // namespace tharnvale
