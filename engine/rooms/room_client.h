#pragma once
// The game's end of the room service (room_service.h): one connection, proved by the
// server's public key as the database client's is, signed in with a room ticket; the
// lobby, one room at a time, its properties, networked objects, object messages, stream
// records and events.
//
// A thread of its own connects and services the connection, so nothing here blocks the
// frame; every request is queued and sent in order (those made before the sign-in is
// answered go after it). What the service sends is turned into notifications and state
// only in Poll(), which the engine's frame calls on the main thread once a frame: the
// state below is the main thread's, as of the end of the last Poll(). A notification
// carries what it reports as it was at that moment (a joined room's players and master),
// since later news of the same Poll has already moved the state on.
//
// Notifications, in the order things happened:
//   Connected (signed in, in the lobby), LobbyChanged, CreatedRoom (creator only, just
//   before its JoinedRoom), JoinedRoom (then ObjectCreated for each object already there
//   and Event for each cached event), LeftRoom, PlayerEntered, PlayerLeft, MasterSwitched,
//   PropertiesChanged, ObjectCreated, ObjectDestroyed, OwnershipChanged, ObjectMessage,
//   StreamRecord (one per record), Event, RequestFailed (a create, join, random join or
//   other request refused, with the named error), Disconnected (last; with its cause).

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/endpoint.h"
#include "engine/net/message.h"
#include "engine/net/protocol.h"
#include "engine/net/secure_channel.h"
#include "engine/rooms/room_error.h"

namespace engine::rooms {

using ActorNumber = std::uint64_t;
using ObjectId = std::uint64_t;

struct ObjectPose {
    std::array<double, 3> position{};
    std::array<double, 4> rotation{0, 0, 0, 1};  // x, y, z, w
};

struct RoomSummary {
    std::string name;
    std::size_t players = 0;
    std::size_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
};

struct RoomOptions {
    std::size_t maxPlayers = 20;
    bool open = true;
    bool visible = true;
    nlohmann::json custom = nlohmann::json::object();
};

struct RoomObject {
    ObjectId id = 0;
    std::string templateName;
    ActorNumber owner = 0;
    ObjectPose pose;
    nlohmann::json data;  // null when none
};

struct CurrentRoom {
    std::string name;
    std::size_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    nlohmann::json custom = nlohmann::json::object();
    ActorNumber master = 0;
    ActorNumber you = 0;
    std::map<ActorNumber, std::string> actors;  // number -> nickname, yourself included
    std::map<ObjectId, RoomObject> objects;
};

enum class RoomNotice {
    Connected,
    LobbyChanged,
    CreatedRoom,
    JoinedRoom,
    LeftRoom,
    PlayerEntered,
    PlayerLeft,
    MasterSwitched,
    PropertiesChanged,
    ObjectCreated,
    ObjectDestroyed,
    OwnershipChanged,
    ObjectMessage,
    StreamRecord,
    Event,
    RequestFailed,
    Disconnected,
};
const char* RoomNoticeName(RoomNotice notice);

struct RoomNotification {
    RoomNotice kind = RoomNotice::Connected;
    ActorNumber sender = 0;  // who sent it, as the server stamped it
    ActorNumber actor = 0;   // the player who entered or left, the new master or owner
    ObjectId object = 0;
    std::uint64_t code = 0;     // an event's code
    std::uint64_t request = 0;  // the request it answers (ObjectCreated, RequestFailed)
    std::size_t players = 0;    // JoinedRoom: the room's players then, yourself included
    ActorNumber master = 0;     // JoinedRoom: its master then
    std::string name;           // a room's, a message's or a player's nickname
    nlohmann::json data;        // a message's arguments, a record, an event's data
    net::MessageKind failed = net::MessageKind::Refused;  // RequestFailed: what was refused
    RoomError error = RoomError::None;
    std::string detail;  // a refusal's or a disconnection's cause
};

class RoomClient {
public:
    struct Settings {
        net::Endpoint server;
        net::PublicKey serverKey{};
        std::string ticket;
        std::chrono::milliseconds connectTimeout{5000};
    };

    explicit RoomClient(Settings settings);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    std::vector<RoomNotification> Poll();

    // Each answers the request's number, which its RequestFailed (or, for CreateObject,
    // its own ObjectCreated) carries.
    std::uint64_t CreateRoom(const std::string& name, const RoomOptions& options = {});
    std::uint64_t JoinRoom(const std::string& name);
    std::uint64_t JoinRandomRoom();
    std::uint64_t LeaveRoom();
    // Only what is given changes; a custom key set to null goes.
    std::uint64_t SetProperties(std::optional<bool> open, std::optional<bool> visible,
                                const nlohmann::json& customChanges = nullptr);
    std::uint64_t CreateObject(const std::string& templateName, const ObjectPose& pose,
                               const nlohmann::json& data = nullptr);
    std::uint64_t DestroyObject(ObjectId object);
    std::uint64_t GrantObject(ObjectId object, ActorNumber actor);

    // Sent and forgotten: the server drops what the rules refuse.
    void SendToOthers(ObjectId object, const std::string& name, const nlohmann::json& args,
                      bool reliable = true);
    void SendToActor(ObjectId object, ActorNumber actor, const std::string& name,
                     const nlohmann::json& args, bool reliable = true);
    void SendToOwner(ObjectId object, const std::string& name, const nlohmann::json& args,
                     bool reliable = true);
    // One message for all of this client's records of a tick.
    void SendStream(const std::vector<std::pair<ObjectId, nlohmann::json>>& records);
    void RaiseEvent(std::uint64_t code, const nlohmann::json& data, net::EventTarget to,
                    const std::vector<ActorNumber>& actors = {}, bool reliable = true,
                    bool cache = false);

    // Ends the connection; Poll() then reports Disconnected.
    void Disconnect();

    bool connected() const { return connected_; }
    const std::string& nickname() const { return nickname_; }
    const std::map<std::string, RoomSummary>& lobby() const { return lobby_; }
    const std::optional<CurrentRoom>& room() const { return room_; }
    bool isMaster() const { return room_ && room_->master == room_->you; }
    std::uint32_t roundTripMs() const;
    // The room server process the connection is on now: the one given, or the one of a shared
    // directory that a create or join was sent on to.
    net::Endpoint server() const;

private:
    struct Link;
    std::uint64_t Request(net::MessageKind kind, nlohmann::json body);
    void Fire(net::MessageKind kind, nlohmann::json body, bool reliable);
    void Take(net::Message& m, std::vector<RoomNotification>* out);
    void TakeReply(net::Message& m, std::vector<RoomNotification>* out);
    void TakeJoined(net::Message& m, std::vector<RoomNotification>* out);
    void TakeLobby(const net::Message& m, std::vector<RoomNotification>* out);

    std::unique_ptr<Link> link_;
    std::uint64_t nextRequest_;
    std::map<std::uint64_t, net::MessageKind> pending_;
    bool connected_ = false;
    bool ended_ = false;
    RoomNotification refusal_;  // a refused sign-in, told as the disconnection's cause
    std::string nickname_;
    std::map<std::string, RoomSummary> lobby_;
    std::optional<CurrentRoom> room_;
};

}  // namespace engine::rooms
