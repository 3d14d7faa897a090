#include "game/online/room_matchmaking.h"

#include "engine/core/log.h"
#include "game/online/room_service_manager.h"

namespace tharnvale {

IRoomMatchmaking& IRoomMatchmaking::Current() {
    return current_ ? *current_ : RoomMatchmakingStandIn::Instance();
}

RoomMatchmakingStandIn& RoomMatchmakingStandIn::Instance() {
    static RoomMatchmakingStandIn standIn;
    return standIn;
}

bool RoomMatchmakingStandIn::InProcess() const {
    return RoomServiceManager::inProcces;
}

bool RoomMatchmakingStandIn::WeAreInGame() const {
    return RoomServiceManager::WeAreInGame;
}

namespace {
void Note(const std::string& what) {
    engine::Log::Info("RoomServiceManager stand-in: " + what);
}
}  // namespace

void RoomMatchmakingStandIn::CreateRoom(const engine::Vector3& at) {
    Note("CreateRoom at " + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
         std::to_string(at.z));
}

void RoomMatchmakingStandIn::CloseRoom() {
    Note("CloseRoom");
}

void RoomMatchmakingStandIn::ConnectToServer() {
    Note("ConnectToServer");
    // There is no service to answer: the connection stays under way.
    RoomServiceManager::inProcces = true;
}

void RoomMatchmakingStandIn::Disconnect(engine::Action<> done) {
    Note("Disconnect");
    flags.Connected = false;
    flags.FindPlayers = false;
    RoomServiceManager::inProcces = false;
    // `done` is passed on, not run here: the manager decides when it runs, depending on whether a
    // client is connected.
    RoomServiceManager::Disconnect(std::move(done));
}

void RoomMatchmakingStandIn::InvadeRandom() {
    Note("InvadeRandom");
}

void RoomMatchmakingStandIn::CancelFindInvade() {
    Note("CancelFindInvade");
}

// Names match exactly and by case, with the spelling inProcces: "InProcess" changes nothing and
// returns false.
bool RoomMatchmakingStandIn::SetFlag(std::string_view name, bool value) {
    if (name == "Connected")
        flags.Connected = value;
    else if (name == "inProcces")
        RoomServiceManager::inProcces = value;
    else if (name == "FindPlayers")
        flags.FindPlayers = value;
    else if (name == "WeAreInGame")
        RoomServiceManager::WeAreInGame = value;
    else
        return false;
    return true;
}

RoomMatchmakingLive& RoomMatchmakingLive::Instance() {
    static RoomMatchmakingLive live;
    return live;
}

bool RoomMatchmakingLive::Connected() const {
    return RoomServiceManager::Connected;
}

bool RoomMatchmakingLive::InProcess() const {
    return RoomServiceManager::inProcces;
}

bool RoomMatchmakingLive::WeAreInGame() const {
    return RoomServiceManager::WeAreInGame;
}

bool RoomMatchmakingLive::FindPlayers() const {
    return RoomServiceManager::FindPlayers;
}

void RoomMatchmakingLive::CreateRoom(const engine::Vector3& at) {
    RoomServiceManager::Current().CreateRoom(at);
}

void RoomMatchmakingLive::CloseRoom() {
    RoomServiceManager::Current().CloseRoom();
}

void RoomMatchmakingLive::ConnectToServer() {
    RoomServiceManager::ConnectToServer();
}

void RoomMatchmakingLive::Disconnect(engine::Action<> done) {
    RoomServiceManager::Disconnect(std::move(done));
}

void RoomMatchmakingLive::InvadeRandom() {
    RoomServiceManager::Current().InvadeRandom();
}

void RoomMatchmakingLive::CancelFindInvade() {
    RoomServiceManager::Current().CancelFindInvade();
}

}  // namespace tharnvale
