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

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterRoomScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
