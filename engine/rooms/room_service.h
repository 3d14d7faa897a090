#pragma once
// The room service: players signed in with a room ticket, the lobby of rooms, and what
// the actors of one room send one another, each message stamped by the server with its
// sender's actor number (no client names its own sender: the wire has no such field).
//
// - Sign-in: a ticket the database service signed (room_ticket.h); the nickname is its
//   character. A signed-in client outside a room hears the lobby: the whole list of
//   visible rooms at once, then the changes.
// - Rooms: a unique name, at most kMaxPlayers (20) players; create, join by name, random
//   join (an open, visible room with space), leave; each refusal named (room_error.h).
//   A nickname already in a room cannot join it again. The creator is the master; when
//   the master leaves, the lowest actor number. Only the master sets the properties (open,
//   visible, custom: a map; a key set to nil goes).
// - Objects: made by an actor from a template with a pose, owned by it, gone when it
//   leaves; passed only to an actor the owner grants. Object messages go from the owner to
//   the others or one actor, and from anyone to the owner. Stream records only from the
//   owner, and at most one stream message per client per tick: a second in the same tick
//   waits, replaced by any later one, until the next.
// - Events by code to the others, all, the master or listed actors, reliable or not; a
//   cached event is given to every later joiner until its sender leaves.
// - A joiner gets the room whole in one RoomJoined message: properties, actors, master,
//   objects and cached events.
//
// - Shared directory (room_directory.h), when given: a name is unique across every process
//   on it; a create goes to the least-loaded process and a join to the process that holds
//   the room, by a RoomReply naming it (RoomError::Elsewhere), which the client follows;
//   the lobby lists the other processes' rooms beside this one's.
//
// What a client sends out of turn (a non-owner's send, a non-master's properties) is not
// delivered and counts as a refusal; a request numbered 0 gets no RoomReply either way.
// Limits keep one room's whole state within one packet.
//
// Single-threaded: every call comes from the thread that services the network.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/message.h"
#include "engine/net/net_server.h"
#include "engine/net/room_ticket.h"
#include "engine/rooms/room_directory.h"
#include "engine/rooms/room_error.h"

namespace engine::rooms {

using net::PeerId;
using ActorNumber = std::uint64_t;
using ObjectId = std::uint64_t;

// Where the service's messages go: the NetServer, or a test's record of them.
class RoomPeers {
public:
    virtual ~RoomPeers() = default;
    // `encoded` is Encode(message), made once for all the peers a message goes to.
    virtual void Send(PeerId peer, const net::Message& message, const std::string& encoded,
                      std::uint8_t channel, bool reliable) = 0;
    // A message written straight into its bytes (net::MessageWriter), as the relay writes
    // what it passes on; by default decoded and given to Send.
    virtual void SendEncoded(PeerId peer, const std::string& encoded, std::uint8_t channel,
                             bool reliable);
    virtual void CountRefusal(PeerId peer, const std::string& why) = 0;
};

class NetServerPeers final : public RoomPeers {
public:
    // Has `server` keep raw what the service only passes on (RoomService::PassesOnRaw).
    explicit NetServerPeers(net::NetServer& server);
    void Send(PeerId peer, const net::Message&, const std::string& encoded, std::uint8_t channel,
              bool reliable) override {
        server_.SendEncoded(peer, encoded, channel, reliable);
    }
    void SendEncoded(PeerId peer, const std::string& encoded, std::uint8_t channel,
                     bool reliable) override {
        server_.SendEncoded(peer, encoded, channel, reliable);
    }
    void CountRefusal(PeerId peer, const std::string& why) override {
        server_.CountRefusal(peer, why);
    }

private:
    net::NetServer& server_;
};

// The shortest turn a room server's network loop paces itself to (NetServer::PaceTurns):
// a busy one then wakes at most 1,333 times a second, each turn gathering what came and
// ENet packing more into each datagram, for at most 0.75 ms more delay, inside the
// millisecond a delivery may lose to the bare relay (engine/rooms/README.md).
constexpr std::chrono::microseconds kRoomServerTurn{750};

struct RoomLimits {
    static constexpr std::size_t kMaxPlayers = 20;
    std::size_t maxRooms = 4096;
    std::size_t maxNameBytes = 256;
    std::size_t maxTemplateBytes = 64;
    std::size_t maxObjectsPerRoom = 128;
    std::size_t maxObjectDataBytes = 1024;
    std::size_t maxCachedEvents = 64;
    std::size_t maxEventDataBytes = 1024;
    std::size_t maxCustomBytes = 8 * 1024;
    std::chrono::milliseconds streamTick{50};
};

class RoomService final : public net::NetServerHandler {
public:
    using Clock = std::chrono::steady_clock;

    RoomService(RoomPeers& peers, net::SigningPublicKey ticketKey, RoomLimits limits = {});

    // The fields the service only passes on (an event's data, an object message's
    // arguments, stream records): its NetServer may keep them raw (NetServer::KeepRawFields), so
    // that they go to each receiver as they came, unread. Given in `body` they are taken as well.
    static bool PassesOnRaw(net::MessageKind kind, std::string_view field);

    void Received(PeerId peer, net::Message&& message) override;
    // Events, object messages and stream records, the most of what a room relays, are read
    // in place: the fields checked where they came and the passed-on value written on as it
    // came, into buffers the service keeps, with nothing allocated for them.
    bool ReadsInPlace(net::MessageKind kind) const override;
    void ReceivedInPlace(PeerId peer, const net::MessageView& message) override;
    void Left(PeerId peer) override;
    // Sends the stream records whose tick has come and the lobby's changes; once a turn.
    void Tick(Clock::time_point now = Clock::now());

    std::size_t roomCount() const { return rooms_.size(); }

    // Shares the room names with the other processes of `directory` (which outlives the
    // service); null: this process alone.
    void UseDirectory(RoomDirectory* directory) { directory_ = directory; }
    // This process's rooms, as the directory lists them (`server` left empty).
    std::vector<ListedRoom> ListedRooms() const;
    // The other processes' rooms, as the directory last read them; the lobby hears the
    // difference.
    void SetOtherRooms(const std::map<std::string, ListedRoom>& others);

private:
    struct Actor {
        PeerId peer = 0;
        std::string nickname;
    };
    struct NetObject {
        std::string templateName;
        ActorNumber owner = 0;
        nlohmann::json pose;
        nlohmann::json data;  // null when none
    };
    struct CachedEvent {
        ActorNumber sender = 0;
        std::uint64_t code = 0;
        nlohmann::json data;
    };
    struct Room {
        std::string name;
        std::size_t maxPlayers = RoomLimits::kMaxPlayers;
        bool open = true;
        bool visible = true;
        nlohmann::json custom = nlohmann::json::object();
        std::map<ActorNumber, Actor> actors;
        ActorNumber nextActor = 1;
        ActorNumber master = 0;
        std::map<ObjectId, NetObject> objects;
        ObjectId nextObject = 1;
        std::vector<CachedEvent> cache;
    };
    struct HeldStream {
        std::string records;  // raw; its memory kept from one held record to the next
        bool waiting = false;
    };
    struct Client {
        std::string account;
        std::string nickname;  // empty until signed in
        std::string room;      // empty outside a room
        ActorNumber actor = 0;
        std::int64_t lastStreamTick = -1;
        HeldStream held;
    };

    void Handle(PeerId peer, Client& client, net::Message& m);
    void SignIn(PeerId peer, Client& client, const net::Message& m);
    void Create(PeerId peer, Client& client, const net::Message& m);
    void Join(PeerId peer, Client& client, Room& room, std::uint64_t request);
    void JoinByName(PeerId peer, Client& client, const net::Message& m);
    void JoinRandom(PeerId peer, Client& client, const net::Message& m);
    void Leave(PeerId peer, Client& client);
    void SetProperties(PeerId peer, Client& client, Room& room, const net::Message& m);
    void CreateObject(PeerId peer, Client& client, Room& room, const net::Message& m);
    void DestroyObject(PeerId peer, Client& client, Room& room, const net::Message& m);
    void GrantObject(PeerId peer, Client& client, Room& room, const net::Message& m);
    void SendObject(PeerId peer, Client& client, Room& room, const net::MessageView& m);
    void SendStream(PeerId peer, Client& client, Room& room, const net::MessageView& m);
    void RaiseEvent(PeerId peer, Client& client, Room& room, const net::MessageView& m);
    void ForwardStream(Client& client, Room& room, std::string_view records);

    void Refuse(PeerId peer, std::uint64_t request, RoomError error, const std::string& detail);
    void Ok(PeerId peer, std::uint64_t request, nlohmann::json value = nullptr);
    void Push(PeerId peer, const net::Message& message, bool reliable = true);
    void Push(PeerId peer, const net::Message& message, const std::string& encoded, bool reliable);
    void ToRoom(const Room& room, const net::Message& message, ActorNumber except = 0,
                bool reliable = true);
    void PushEncoded(PeerId peer, const std::string& encoded, bool reliable);
    void ToRoomEncoded(const Room& room, const std::string& encoded, ActorNumber except,
                       bool reliable);
    nlohmann::json Whole(const Room& room, ActorNumber you) const;
    nlohmann::json Summary(const Room& room) const;
    static nlohmann::json Summary(const ListedRoom& room);
    ListedRoom Listing(const Room& room) const;
    std::size_t PlayersInRooms() const;
    void SendElsewhere(PeerId peer, std::uint64_t request, const ListedRoom* room,
                       const std::string& server);
    void LobbyChanged(const std::string& name);
    void SendWholeLobby(PeerId peer);
    std::int64_t TickOf(Clock::time_point now) const;

    RoomPeers& peers_;
    net::SigningPublicKey ticketKey_;
    RoomLimits limits_;
    std::map<PeerId, Client> clients_;
    // Clients whose stream record waits for the next tick (a client may be listed twice; its
    // `held.waiting` says whether it still waits).
    std::vector<PeerId> holding_;
    std::map<std::string, Room> rooms_;
    RoomDirectory* directory_ = nullptr;
    std::map<std::string, ListedRoom> others_;
    std::vector<std::string> lobbyChanges_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastTick_ = start_;
    std::mt19937 random_{std::random_device{}()};
    std::string relayed_;                  // what is relayed, its memory kept across messages
    std::vector<ActorNumber> listedSent_;  // a listed event's receivers so far, likewise
    std::string streamed_, forwarded_;     // stream records kept of a message, likewise
};

}  // namespace engine::rooms
