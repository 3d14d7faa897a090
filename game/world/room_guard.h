#pragma once
// The room guards of the world objects. Offline neither ever holds.

#include "game/online/room_service_manager.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

// The shrines and the travel shrine refuse while a room operation is under way in a room.
inline bool RoomOperationUnderWay() {
    return PlayerEntityOperator::IsNet && RoomServiceManager::inProcces;
}

// Fog walls and gates also refuse on a guest: the host's events run them there.
inline bool RoomGuardsBarriers() {
    return PlayerEntityOperator::IsNet &&
           (RoomServiceManager::inProcces || RoomServiceManager::WeAreJoined);
}

}  // namespace tharnvale
