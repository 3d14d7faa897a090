/*
 * Turns each RoomError into a short fixed text, which RoomService puts in front of the detail when
 * it words a refusal.
 */
#include "engine/rooms/room_error.h"

namespace engine::rooms {

// The texts are string literals, so a caller may keep the pointer and must not free it. A refusal
// for the name arena reads "room name taken: arena".
const char* RoomErrorName(RoomError error) {
    // There is no default case, so a compiler that warns of unhandled enumerators points here when
    // RoomError grows.
    switch (error) {
        case RoomError::None:
            return "none";
        case RoomError::NotSignedIn:
            return "not signed in";
        case RoomError::BadTicket:
            return "bad ticket";
        case RoomError::TicketExpired:
            return "ticket expired";
        case RoomError::AlreadySignedIn:
            return "already signed in";
        case RoomError::AlreadyInRoom:
            return "already in a room";
        case RoomError::NotInRoom:
            return "not in a room";
        case RoomError::NameTaken:
            return "room name taken";
        case RoomError::BadName:
            return "bad room name";
        case RoomError::RoomFull:
            return "room full";
        case RoomError::RoomClosed:
            return "room closed";
        case RoomError::NoSuchRoom:
            return "no such room";
        case RoomError::NoRoomToJoin:
            return "no room to join";
        case RoomError::NicknameInRoom:
            return "nickname already in the room";
        case RoomError::NotMaster:
            return "not the master";
        case RoomError::NotOwner:
            return "not the owner";
        case RoomError::NoSuchObject:
            return "no such object";
        case RoomError::NoSuchActor:
            return "no such actor";
        case RoomError::BadValue:
            return "bad value";
        case RoomError::TooMany:
            return "too many";
        case RoomError::TooLarge:
            return "too large";
        case RoomError::NotARoomRequest:
            return "not a room request";
        case RoomError::Elsewhere:
            return "on another room server";
        case RoomError::DirectoryUnavailable:
            return "the room directory is out of reach";
    }
    // Reached by a number cast to RoomError that matches no enumerator, such as 200, so the caller
    // gets text and not a null pointer.
    return "unknown";
}

}  // namespace engine::rooms
