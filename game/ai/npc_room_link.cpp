/*
 * Answers an NPC's sharing questions by passing them to the room service, the networked objects
 * and the stream itself. Two parts hold logic of their own: Precedes, which settles duplicate
 * streams, and After, which waits in a routine. Current chooses between this link and an installed
 * one.
 */
#include "game/ai/npc_room_link.h"

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/characters/entity/entity_manager.h"
#include "game/online/network_objects.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_component.h"

namespace tharnvale {

bool NpcRoomLink::Connected() const {
    return Singleton<RoomServiceManager>::Current().IsConnected();
}

bool NpcRoomLink::Owned(const StreamComponent& stream) const {
    return stream.IsMine();
}

StreamComponent* NpcRoomLink::CreateStream() {
    return NetworkObjects::Instantiate(kNpcStreamTemplate, engine::Vector3::zero(),
                                       engine::Quaternion::identity());
}

void NpcRoomLink::DestroyStream(StreamComponent& stream) {
    NetworkObjects::Destroy(&stream);
}

void NpcRoomLink::AskState(StreamComponent& stream) {
    stream.SecondPassAfterGUID();
}

void NpcRoomLink::AskTakeover(StreamComponent& stream) {
    stream.CanBeUsedAsMine();
}

void NpcRoomLink::TransferToMe(StreamComponent& stream, engine::Action<> done) {
    stream.TransferOwnerForMine(std::move(done));
}

void NpcRoomLink::CountReady() {
    Singleton<EntityManager>::Current().Net_BeReadyOne();
}

StreamComponent* NpcRoomLink::StreamFor(const std::string& characterId) {
    return NetworkObjects::NpcStreamOf(characterId);
}

bool NpcRoomLink::Precedes(const StreamComponent& a, const StreamComponent& b) const {
    // Outside a room (no owner) nothing is decided.
    if (a.ownerActor() == 0 || b.ownerActor() == 0) return false;
    // With owners 2 and 5 the stream of 2 is kept, whatever the object ids are.
    if (a.ownerActor() != b.ownerActor()) return a.ownerActor() < b.ownerActor();
    // An instance the room has not numbered yet is the younger one.
    if (a.objectId() == 0 || b.objectId() == 0) return a.objectId() != 0;
    return a.objectId() < b.objectId();
}

namespace {

// The parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle after the wait.
engine::Routine WaitThen(float seconds, engine::Action<> then) {
    co_await engine::RealSeconds(seconds);
    then();
}

}  // namespace

// The routine runs on the EntityManager, not on the NPC that asked.
void NpcRoomLink::After(float seconds, engine::Action<> then) {
    Singleton<EntityManager>::Current().StartRoutine(WaitThen(seconds, std::move(then)));
}

// An installed link is not owned here, so it must live until Install is called with null or
// another link.
NpcRoomLink& NpcRoomLink::Current() {
    static NpcRoomLink room;
    return installed_ ? *installed_ : room;
}

}  // namespace tharnvale
