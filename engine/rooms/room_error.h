#pragma once
// Why the room service refused a request: the number a RoomReply carries, and its name.

#include <cstdint>

namespace engine::rooms {

enum class RoomError : std::uint8_t {
    None = 0,
    NotSignedIn,
    BadTicket,
    TicketExpired,
    AlreadySignedIn,
    AlreadyInRoom,
    NotInRoom,
    NameTaken,
    BadName,
    RoomFull,
    RoomClosed,
    NoSuchRoom,
    NoRoomToJoin,
    NicknameInRoom,
    NotMaster,
    NotOwner,
    NoSuchObject,
    NoSuchActor,
    BadValue,
    TooMany,
    TooLarge,
    NotARoomRequest,
    // The room is, or is best made, on another process of a shared directory: the reply's
    // value names it ({"server": "HOST:PORT"}), and the client follows.
    Elsewhere,
    DirectoryUnavailable,
};
inline constexpr RoomError kLastRoomError = RoomError::DirectoryUnavailable;

const char* RoomErrorName(RoomError error);

}  // namespace engine::rooms
