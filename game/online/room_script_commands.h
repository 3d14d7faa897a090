#pragma once
// Driver-script commands of the room service (documented in the README), on the run's
// --room-server with a ticket of its --database-server:
//   rooms connect NAME      ask the database for a ticket for the account's character NAME,
//                           then connect; logs "rooms: connected as <character id>"
//   rooms create ROOM | rooms join ROOM | rooms random | rooms leave
//   rooms event CODE        an event to the others of the room
//   rooms disconnect
// Every notification is logged as "rooms: ..." (joined, player entered, event, refused,
// disconnected with its cause), for wait-log and expect-log.
//
// The summon and invasion play, through the room service manager as the summon panel and
// the signs drive it:
//   room connect            the main character's ticket, then the connection
//   room sign               a summon sign (a room) where the player's character stands
//   room use-sign [NAME]    walk to the sign (of that summoner, else the first listed), wait
//                           for its prompt and press E, as a player does
//   room invade             the random-invasion search
//   room leave              close the own room or leave the one joined
//   room disconnect
//   expect-room state|players|master|side VALUE within S
//       wait up to S seconds of real time for the manager's state (offline, connecting,
//       lobby, joining, searching, synchronising, room), its player count, whether this peer
//       is the room's master (true|false) or its side (ally|enemy)

#include <functional>

#include "engine/runner/script.h"

namespace engine {
class Engine;
}

namespace tharnvale {

class ISummonSign;

void RegisterRoomScriptCommands(engine::Engine& engine);

// How `room use-sign` walks the player to a sign and presses its prompt; installed by the
// code that steers the player (without it the command fails saying so).
using RoomSignWalker = std::function<engine::ScriptStep(ISummonSign& sign)>;
void SetRoomSignWalker(RoomSignWalker walker);

}  // namespace tharnvale
