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
};
inline constexpr RoomError kLastRoomError = RoomError::NotARoomRequest;

const char* RoomErrorName(RoomError error);

}  // namespace engine::rooms
