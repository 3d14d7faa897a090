#pragma once
// The rooms of every room server process that shares one directory (for a studio that runs
// several): which process holds which room name, and how loaded each one is. The room
// service asks it when a client creates or joins a room it does not hold itself; the client
// is then told where to go (RoomError::Elsewhere with the server's address) and follows.
//
// Single-threaded, as the room service is.

#include <cstddef>
#include <map>
#include <string>

namespace engine::rooms {

// A room as the directory lists it.
struct ListedRoom {
    std::string name;
    std::string server;  // "HOST:PORT" of the process that holds it
    std::size_t players = 0;
    std::size_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool operator==(const ListedRoom&) const = default;
};

enum class ClaimResult { Claimed, Taken, Unavailable };

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // Takes `room.name` for this process; Taken when another process holds it, Unavailable
    // when the directory cannot be reached.
    virtual ClaimResult Claim(const ListedRoom& room) = 0;
    // Gives up a name this process held.
    virtual void Release(const std::string& name) = 0;
    // Where a new room should go: the address of a live process with fewer players than
    // `ownPlayers`, the least loaded; empty when it is best made here.
    virtual std::string CreateTarget(std::size_t ownPlayers) const = 0;
};

}  // namespace engine::rooms
