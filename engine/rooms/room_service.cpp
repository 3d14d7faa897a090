/*
 * Runs the server's side of the rooms: checks each message against the client's and the room's
 * state, changes the room, then answers and tells the others through RoomPeers. Received takes
 * decoded messages and ReceivedInPlace those whose payload is relayed as bytes; both test sign-in
 * and membership before a room handler runs. A client's room name must stay a key of rooms_, since
 * handlers look it up without a fallback. Held stream records and lobby changes wait for Tick, so
 * it must be called regularly, and Left when a peer goes.
 */
#include "engine/rooms/room_service.h"

#include <algorithm>
#include <optional>
#include <set>

namespace engine::rooms {
namespace {

using Json = nlohmann::json;
using net::Message;
using net::MessageKind;

// Rooms per lobby message: the whole list of a full server spans several packets.
constexpr std::size_t kRoomsPerLobbyMessage = 256;

// Measures a value inside a whole reply, as it would be sent, so the limits on custom properties
// and object data count the envelope as well.
std::size_t EncodedBytes(const Json& value) {
    return net::Encode(Message{MessageKind::RoomReply, 0, {{"value", value}}}).size();
}

// As EncodedBytes for a value already in its MessagePack form.
std::size_t EncodedBytesOfRaw(std::string_view raw) {
    // The envelope does not grow with the value, so it is measured once around a null and the
    // null's byte taken off. A raw value of 10 bytes then counts as envelope + 10, the same as
    // EncodedBytes would give, without decoding it.
    static const std::size_t envelope = EncodedBytes(Json()) - 1;  // a nil is one byte
    return envelope + raw.size();
}

// [x, y, z, qx, qy, qz, qw]: finite numbers (the decoder let no other float in).
bool IsPose(const Json& pose) {
    // The array and size tests come first, so the elements are looked at only for a list of seven.
    // Integers count as numbers: [0, 0, 0, 0, 0, 0, 1] passes, while six numbers or a null do not.
    return pose.is_array() && pose.size() == 7 &&
           std::all_of(pose.begin(), pose.end(), [](const Json& v) { return v.is_number(); });
}

}  // namespace

void RoomPeers::SendEncoded(PeerId peer, const std::string& encoded, std::uint8_t channel,
                            bool reliable) {
    // Send wants both the message and its bytes, so the bytes are decoded again here; bytes that
    // do not decode are dropped without a report.
    std::optional<Message> message = net::Decode(encoded, nullptr);
    if (message) Send(peer, *message, encoded, channel, reliable);
}

NetServerPeers::NetServerPeers(net::NetServer& server) : server_(server) {
    // Has the server leave the fields PassesOnRaw names as bytes, which is the form the in-place
    // handlers relay.
    server_.KeepRawFields(&RoomService::PassesOnRaw);
}

RoomService::RoomService(RoomPeers& peers, net::SigningPublicKey ticketKey, RoomLimits limits)
    : peers_(peers), ticketKey_(ticketKey), limits_(limits) {}

std::int64_t RoomService::TickOf(Clock::time_point now) const {
    // A tick length of zero or less would break the division, so it is raised to 1 ms. The
    // division drops the remainder: with a 50 ms tick, 120 ms after start_ is tick 2.
    const auto tick =
        std::max<std::chrono::nanoseconds>(limits_.streamTick, std::chrono::milliseconds(1));
    return static_cast<std::int64_t>((now - start_) / tick);
}

// A request number of 0 means the client expects no answer, so nothing is sent, but the refusal is
// still counted against the peer. The reply carries at most 512 bytes of the text, while
// CountRefusal gets all of it.
void RoomService::Refuse(PeerId peer, std::uint64_t request, RoomError error,
                         const std::string& detail) {
    const std::string why = std::string(RoomErrorName(error)) + ": " + detail;
    if (request != 0)
        Push(peer, Message{MessageKind::RoomReply,
                           request,
                           {{"error", static_cast<std::uint64_t>(error)},
                            {"detail", why.substr(0, 512)}}});
    peers_.CountRefusal(peer, why);
}

// Success is error 0, and the value is left out of the body when there is none. As in Refuse,
// request 0 gets no reply.
void RoomService::Ok(PeerId peer, std::uint64_t request, Json value) {
    if (request == 0) return;
    Json body = {{"error", 0}};
    if (!value.is_null()) body["value"] = std::move(value);
    Push(peer, Message{MessageKind::RoomReply, request, std::move(body)});
}

// Everything reliable the service sends goes in one order on one channel: a room's whole
// state, then each change to it, as the changes were made.
void RoomService::Push(PeerId peer, const Message& message, bool reliable) {
    Push(peer, message, net::Encode(message), reliable);
}

// The channel follows from reliability: unreliable messages take the stream channel and so stand
// outside the order kept on the push channel.
void RoomService::Push(PeerId peer, const Message& message, const std::string& encoded,
                       bool reliable) {
    peers_.Send(peer, message, encoded, reliable ? net::kPushChannel : net::kStreamChannel,
                reliable);
}

// Encodes once and sends the same bytes to each actor. The exception is an actor number, not a
// peer; 0 stands for no actor in this code, so passing 0 leaves nobody out.
void RoomService::ToRoom(const Room& room, const Message& message, ActorNumber except,
                         bool reliable) {
    const std::string encoded = net::Encode(message);
    for (const auto& [number, actor] : room.actors)
        if (number != except) Push(actor.peer, message, encoded, reliable);
}

void RoomService::PushEncoded(PeerId peer, const std::string& encoded, bool reliable) {
    peers_.SendEncoded(peer, encoded, reliable ? net::kPushChannel : net::kStreamChannel, reliable);
}

void RoomService::ToRoomEncoded(const Room& room, const std::string& encoded, ActorNumber except,
                                bool reliable) {
    for (const auto& [number, actor] : room.actors)
        if (number != except) PushEncoded(actor.peer, encoded, reliable);
}

Json RoomService::Summary(const Room& room) const {
    return {{"name", room.name},
            {"players", room.actors.size()},
            {"maxPlayers", room.maxPlayers},
            {"open", room.open},
            {"visible", room.visible}};
}

Json RoomService::Summary(const ListedRoom& room) {
    return {{"name", room.name},
            {"players", room.players},
            {"maxPlayers", room.maxPlayers},
            {"open", room.open},
            {"visible", room.visible}};
}

// The server address stays empty here. The player count is the number of actors at this moment, so
// a room not yet joined lists 0.
ListedRoom RoomService::Listing(const Room& room) const {
    return {room.name, {}, room.actors.size(), room.maxPlayers, room.open, room.visible};
}

std::vector<ListedRoom> RoomService::ListedRooms() const {
    std::vector<ListedRoom> out;
    for (const auto& [name, room] : rooms_) out.push_back(Listing(room));
    return out;
}

std::size_t RoomService::PlayersInRooms() const {
    std::size_t players = 0;
    for (const auto& [name, room] : rooms_) players += room.actors.size();
    return players;
}

// Compares the new list with the old to queue just the names that differ: first those added or
// changed in any listed field, then those gone. A room going from 3 to 4 players is queued once,
// an unchanged one not at all.
void RoomService::SetOtherRooms(const std::map<std::string, ListedRoom>& others) {
    for (const auto& [name, room] : others) {
        auto it = others_.find(name);
        if (it == others_.end() || !(it->second == room)) LobbyChanged(name);
    }
    for (const auto& [name, room] : others_)
        if (!others.count(name)) LobbyChanged(name);
    // Replaced last, because both loops above need the old list to compare with.
    others_ = others;
}

// Not a refusal: the client did nothing wrong, it only asked the wrong process.
void RoomService::SendElsewhere(PeerId peer, std::uint64_t request, const ListedRoom* room,
                                const std::string& server) {
    // Unlike Refuse, this does not call CountRefusal. A null room means a new room is to be made
    // on that server, so the text speaks of rooms in general; the client reads the address from
    // the value.
    if (request == 0) return;
    Push(peer, Message{MessageKind::RoomReply,
                       request,
                       {{"error", static_cast<std::uint64_t>(RoomError::Elsewhere)},
                        {"detail", std::string(RoomErrorName(RoomError::Elsewhere)) + ": " +
                                       (room ? "the room '" + room->name + "' is" : "rooms are") +
                                       " made on " + server + " now"},
                        {"value", {{"server", server}}}}});
}

// Builds all that a joiner needs in one message, so later changes can be sent as differences to
// it. The actor list already includes the joiner, because Join adds it before calling this.
Json RoomService::Whole(const Room& room, ActorNumber you) const {
    Json actors = Json::array();
    for (const auto& [number, actor] : room.actors)
        actors.push_back({{"actor", number}, {"nickname", actor.nickname}});
    Json objects = Json::array();
    for (const auto& [id, object] : room.objects) {
        Json o = {{"object", id},
                  {"template", object.templateName},
                  {"owner", object.owner},
                  {"pose", object.pose}};
        // A null is left out, and the receiver takes the missing field as no data.
        if (!object.data.is_null()) o["data"] = object.data;
        objects.push_back(std::move(o));
    }
    Json events = Json::array();
    for (const CachedEvent& e : room.cache)
        events.push_back({{"sender", e.sender}, {"code", e.code}, {"data", e.data}});
    return {{"name", room.name},
            {"maxPlayers", room.maxPlayers},
            {"open", room.open},
            {"visible", room.visible},
            {"custom", room.custom},
            {"master", room.master},
            {"actor", you},
            {"actors", std::move(actors)},
            {"objects", std::move(objects)},
            {"events", std::move(events)}};
}

// These kinds must agree with ReadsInPlace: a field kept as bytes has to reach a handler that
// reads it through a MessageView.
bool RoomService::PassesOnRaw(MessageKind kind, std::string_view field) {
    return (kind == MessageKind::RoomRaiseEvent && field == "data") ||
           (kind == MessageKind::RoomSendObject && field == "args") ||
           (kind == MessageKind::RoomSendStream && field == "records");
}

bool RoomService::ReadsInPlace(MessageKind kind) const {
    return kind == MessageKind::RoomRaiseEvent || kind == MessageKind::RoomSendObject ||
           kind == MessageKind::RoomSendStream;
}

void RoomService::Received(PeerId peer, Message&& message) {
    if (ReadsInPlace(message.kind)) {
        // Built or decoded whole (a test's, or a server's that reads nothing in place): read
        // as the wire would carry it, so that there is one way these are handled.
        const std::string bytes = net::Encode(message);
        // The view reads out of bytes, which therefore has to live until the handler returns.
        net::MessageView view;
        if (net::DecodeInPlace(bytes, &view, nullptr)) return ReceivedInPlace(peer, view);
        return Refuse(peer, message.request, RoomError::BadValue, "not a well-formed message");
    }
    // The index operator makes the client's record at its first message; it starts with no
    // nickname, which is what marks it as not signed in.
    Handle(peer, clients_[peer], message);
}

// Makes the same sign-in and membership checks as Handle, since messages that arrive this way do
// not pass through it.
void RoomService::ReceivedInPlace(PeerId peer, const net::MessageView& m) {
    Client& client = clients_[peer];
    if (client.nickname.empty())
        return Refuse(peer, m.request, RoomError::NotSignedIn, "sign in with a ticket first");
    if (client.room.empty())
        return Refuse(peer, m.request, RoomError::NotInRoom, "join a room first");
    // A client's room name is set in Join and cleared in Leave, and a room is erased only when its
    // last actor leaves, so this lookup finds it. Code that erased a room with actors in it would
    // make at() throw here.
    Room& room = rooms_.at(client.room);
    if (m.kind == MessageKind::RoomSendObject) return SendObject(peer, client, room, m);
    if (m.kind == MessageKind::RoomSendStream) return SendStream(peer, client, room, m);
    if (m.kind == MessageKind::RoomRaiseEvent) return RaiseEvent(peer, client, room, m);
}

void RoomService::Handle(PeerId peer, Client& client, Message& m) {
    // Sign-in goes first because it is the one request allowed without a nickname.
    if (m.kind == MessageKind::RoomSignIn) return SignIn(peer, client, m);
    switch (m.kind) {
        case MessageKind::RoomCreate:
        case MessageKind::RoomJoin:
        case MessageKind::RoomJoinRandom:
        case MessageKind::RoomLeave:
        case MessageKind::RoomSetProperties:
        case MessageKind::RoomCreateObject:
        case MessageKind::RoomDestroyObject:
        case MessageKind::RoomGrantObject:
        case MessageKind::RoomSendObject:
        case MessageKind::RoomSendStream:
        case MessageKind::RoomRaiseEvent:
            break;
        // Kinds that are not a client's request are refused before the sign-in test, so the error
        // is the same whether or not the client has signed in.
        default:
            return Refuse(peer, m.request, RoomError::NotARoomRequest, "a server's message");
    }
    if (client.nickname.empty())
        return Refuse(peer, m.request, RoomError::NotSignedIn, "sign in with a ticket first");
    if (m.kind == MessageKind::RoomCreate || m.kind == MessageKind::RoomJoin ||
        m.kind == MessageKind::RoomJoinRandom) {
        // Tested before the room lookup below, so a client is in one room at most and has to leave
        // it before creating or joining another.
        if (!client.room.empty())
            return Refuse(peer, m.request, RoomError::AlreadyInRoom, client.room);
        if (m.kind == MessageKind::RoomCreate) return Create(peer, client, m);
        if (m.kind == MessageKind::RoomJoin) return JoinByName(peer, client, m);
        return JoinRandom(peer, client, m);
    }
    if (client.room.empty())
        return Refuse(peer, m.request, RoomError::NotInRoom, "join a room first");
    Room& room = rooms_.at(client.room);
    switch (m.kind) {
        case MessageKind::RoomLeave:
            // Leave clears the client's room, so the order is leave, reply, lobby. The whole lobby
            // is sent because Tick skips clients in rooms, and what this one knew of the lobby is
            // out of date.
            Leave(peer, client);
            Ok(peer, m.request);
            return SendWholeLobby(peer);
        case MessageKind::RoomSetProperties:
            return SetProperties(peer, client, room, m);
        case MessageKind::RoomCreateObject:
            return CreateObject(peer, client, room, m);
        case MessageKind::RoomDestroyObject:
            return DestroyObject(peer, client, room, m);
        case MessageKind::RoomGrantObject:
            return GrantObject(peer, client, room, m);
        default:  // read in place, and never here
            return;
    }
}

void RoomService::SignIn(PeerId peer, Client& client, const Message& m) {
    // A second sign-in would change the nickname under a room that holds a copy of the old one, so
    // it is refused.
    if (!client.nickname.empty())
        return Refuse(peer, m.request, RoomError::AlreadySignedIn, client.nickname);
    net::RoomTicket ticket;
    const net::TicketCheck check =
        net::VerifyTicket(ticketKey_, m.Text("ticket"), net::UnixNow(), &ticket);
    // Expiry has an error of its own because the client can mend it by fetching a new ticket;
    // other failures share BadTicket and differ in the detail.
    if (check == net::TicketCheck::Expired)
        return Refuse(peer, m.request, RoomError::TicketExpired, "ask the database for another");
    if (check != net::TicketCheck::Ok)
        return Refuse(peer, m.request, RoomError::BadTicket, net::TicketCheckText(check));
    client.account = ticket.account;
    // The nickname comes from the verified ticket and not from the message. Setting it is also
    // what signs the client in, for the checks test whether it is empty.
    client.nickname = ticket.character;
    Ok(peer, m.request, {{"nickname", client.nickname}, {"account", client.account}});
    SendWholeLobby(peer);
}

// Checks the whole request on a local Room first, so a refusal leaves nothing behind. The
// directory is asked only when the rest is valid, and the room enters rooms_ last.
void RoomService::Create(PeerId peer, Client& client, const Message& m) {
    const std::string name = m.Text("name");
    if (name.empty() || name.size() > limits_.maxNameBytes)
        return Refuse(peer, m.request, RoomError::BadName,
                      "a room name is 1 to " + std::to_string(limits_.maxNameBytes) + " bytes");
    // The name must be free here and among the other servers' rooms as last listed. That list may
    // lag, so the directory's Claim below has the final word when there is one.
    if (rooms_.count(name) || others_.count(name))
        return Refuse(peer, m.request, RoomError::NameTaken, name);
    if (rooms_.size() >= limits_.maxRooms)
        return Refuse(peer, m.request, RoomError::TooMany, "the server holds all the rooms it can");
    Room room;
    room.name = name;
    // A field the client leaves out keeps the default of Room.
    if (m.body.contains("maxPlayers")) {
        const std::uint64_t max = m.Uint("maxPlayers");
        if (max < 1 || max > RoomLimits::kMaxPlayers)
            return Refuse(peer, m.request, RoomError::BadValue,
                          "maxPlayers is 1 to " + std::to_string(RoomLimits::kMaxPlayers));
        room.maxPlayers = max;
    }
    if (m.body.contains("open")) room.open = m.Field("open").get<bool>();
    if (m.body.contains("visible")) room.visible = m.Field("visible").get<bool>();
    if (m.body.contains("custom")) {
        const Json& custom = m.Field("custom");
        if (!custom.is_object())
            return Refuse(peer, m.request, RoomError::BadValue, "custom is a map");
        if (EncodedBytes(custom) > limits_.maxCustomBytes)
            return Refuse(peer, m.request, RoomError::TooLarge, "custom properties");
        // A null means no such key, as it does in SetProperties, so it is not stored.
        for (auto it = custom.begin(); it != custom.end(); ++it)
            if (!it.value().is_null()) room.custom[it.key()] = it.value();
    }
    if (directory_) {
        // Asked before the claim, so a room that is sent elsewhere does not leave its name claimed
        // for this process.
        const std::string target = directory_->CreateTarget(PlayersInRooms());
        if (!target.empty()) return SendElsewhere(peer, m.request, nullptr, target);
        ListedRoom listing = Listing(room);
        // The creator joins right after, but the listing was taken from a room with no actors yet,
        // so the count is set to 1 by hand.
        listing.players = 1;
        switch (directory_->Claim(listing)) {
            case ClaimResult::Claimed:
                break;
            case ClaimResult::Taken:
                return Refuse(peer, m.request, RoomError::NameTaken, name);
            case ClaimResult::Unavailable:
                return Refuse(peer, m.request, RoomError::DirectoryUnavailable,
                              "no room can be made until it answers");
        }
    }
    // The creator must join at once: rooms are erased by Leave when their last actor goes, so a
    // room that nobody ever joined would stay.
    Room& made = rooms_.emplace(name, std::move(room)).first->second;
    Join(peer, client, made, m.request);
}

// Callers have checked that the room is open and has space. Numbers are handed out in rising order
// and not reused within a room, so a player who leaves and returns is a new actor.
void RoomService::Join(PeerId peer, Client& client, Room& room, std::uint64_t request) {
    const ActorNumber actor = room.nextActor++;
    room.actors[actor] = {peer, client.nickname};
    // Master 0 means none yet, so the first to join, the creator, becomes it.
    if (room.master == 0) room.master = actor;
    client.room = room.name;
    client.actor = actor;
    // Puts the stream state back to the start: -1 lies below the ticks counted from start_, so the
    // first records in this room need not wait, and records held from an earlier room are dropped.
    client.lastStreamTick = -1;
    client.held = {};
    // The joiner gets the room's state before anything else about it, and the others only hear of
    // the new actor, which the joiner already has in its list.
    Push(peer, Message{MessageKind::RoomJoined, request, {{"room", Whole(room, actor)}}});
    ToRoom(room,
           Message{
               MessageKind::RoomActorEntered, 0, {{"actor", actor}, {"nickname", client.nickname}}},
           actor);
    LobbyChanged(room.name);
}

// Rooms held here come first, then those of the other servers, to which the client is sent on.
// Visibility is not asked for, so a hidden room can be joined by its name.
void RoomService::JoinByName(PeerId peer, Client& client, const Message& m) {
    const std::string name = m.Text("name");
    auto it = rooms_.find(name);
    if (it == rooms_.end()) {
        auto other = others_.find(name);
        if (other != others_.end())
            return SendElsewhere(peer, m.request, &other->second, other->second.server);
        return Refuse(peer, m.request, RoomError::NoSuchRoom, name);
    }
    Room& room = it->second;
    if (!room.open) return Refuse(peer, m.request, RoomError::RoomClosed, name);
    if (room.actors.size() >= room.maxPlayers)
        return Refuse(peer, m.request, RoomError::RoomFull, name);
    // The nickname must be unique within a room, so the same character signed in on two
    // connections cannot be in it twice.
    for (const auto& [number, actor] : room.actors)
        if (actor.nickname == client.nickname)
            return Refuse(peer, m.request, RoomError::NicknameInRoom, client.nickname);
    Join(peer, client, room, m.request);
}

// Picks among the rooms here that would accept this client, each equally likely, and looks at
// other servers only when there is none. The tests match those of JoinByName, plus visibility, so
// Join needs no further check.
void RoomService::JoinRandom(PeerId peer, Client& client, const Message& m) {
    std::vector<Room*> candidates;
    for (auto& [name, room] : rooms_) {
        if (!room.open || !room.visible || room.actors.size() >= room.maxPlayers) continue;
        const bool mine = std::any_of(room.actors.begin(), room.actors.end(), [&](const auto& a) {
            return a.second.nickname == client.nickname;
        });
        if (!mine) candidates.push_back(&room);
    }
    if (candidates.empty()) {
        std::vector<const ListedRoom*> elsewhere;
        // Other servers' rooms are known by counts and not by nicknames, so that test is left to
        // the server the client is sent to.
        for (const auto& [name, room] : others_)
            if (room.open && room.visible && room.players < room.maxPlayers)
                elsewhere.push_back(&room);
        if (elsewhere.empty())
            return Refuse(peer, m.request, RoomError::NoRoomToJoin, "no open room with space");
        // Both ends of the range are included, hence size - 1; the empty list has to be dealt with
        // before this, or the subtraction would wrap around.
        std::uniform_int_distribution<std::size_t> pick(0, elsewhere.size() - 1);
        const ListedRoom* room = elsewhere[pick(random_)];
        return SendElsewhere(peer, m.request, room, room->server);
    }
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    Join(peer, client, *candidates[pick(random_)], m.request);
}

// Takes the client out and repairs the room in order: the actor, its objects, its cached events,
// the master, then the news. Since the actor is erased first, ToRoom does not reach the one
// leaving.
void RoomService::Leave(PeerId, Client& client) {
    // Looked up before client.room is cleared, because the name is the key.
    auto it = rooms_.find(client.room);
    const ActorNumber actor = client.actor;
    client.room.clear();
    client.actor = 0;
    client.held = {};
    if (it == rooms_.end()) return;
    Room& room = it->second;
    room.actors.erase(actor);
    // An object's owner must be in the room, so the objects go with their owner. erase returns the
    // next element, so the iterator moves on by itself only when nothing was erased.
    for (auto o = room.objects.begin(); o != room.objects.end();) {
        if (o->second.owner == actor) {
            ToRoom(room, Message{MessageKind::RoomObjectDestroyed, 0, {{"object", o->first}}});
            o = room.objects.erase(o);
        } else {
            ++o;
        }
    }
    // Later joiners are thus not given events from a sender missing in their actor list.
    std::erase_if(room.cache, [&](const CachedEvent& e) { return e.sender == actor; });
    // The lowest number left is the one who joined earliest: when master 2 leaves actors 3 and 5,
    // 3 takes over. With nobody left it goes back to 0.
    if (room.master == actor) room.master = room.actors.empty() ? 0 : room.actors.begin()->first;
    ToRoom(room,
           Message{MessageKind::RoomActorLeft, 0, {{"actor", actor}, {"master", room.master}}});
    // Copied because erasing the room destroys its name, which Release and LobbyChanged still
    // need.
    const std::string name = room.name;
    if (room.actors.empty()) {
        rooms_.erase(it);
        if (directory_) directory_->Release(name);
    }
    LobbyChanged(name);
}

void RoomService::SetProperties(PeerId peer, Client& client, Room& room, const Message& m) {
    if (room.master != client.actor)
        return Refuse(peer, m.request, RoomError::NotMaster, "only the master sets properties");
    // Changes are merged into a copy, so a refusal for size leaves the room as it was. With
    // {"map": "a", "round": 1}, the change {"round": null, "mode": 2} gives {"map": "a", "mode":
    // 2}.
    Json custom = room.custom;
    if (m.body.contains("custom")) {
        const Json& change = m.Field("custom");
        if (!change.is_object())
            return Refuse(peer, m.request, RoomError::BadValue, "custom is a map");
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (it.value().is_null())
                custom.erase(it.key());
            else
                custom[it.key()] = it.value();
        }
        // The limit applies to the merged result and not to the change alone, or many small
        // changes could grow past it.
        if (EncodedBytes(custom) > limits_.maxCustomBytes)
            return Refuse(peer, m.request, RoomError::TooLarge, "custom properties");
    }
    room.custom = std::move(custom);
    if (m.body.contains("open")) room.open = m.Field("open").get<bool>();
    if (m.body.contains("visible")) room.visible = m.Field("visible").get<bool>();
    Ok(peer, m.request);
    // Carries the full properties and not just the change, so a receiver can replace what it had.
    ToRoom(room, Message{MessageKind::RoomPropertiesChanged,
                         0,
                         {{"sender", client.actor},
                          {"open", room.open},
                          {"visible", room.visible},
                          {"custom", room.custom}}});
    LobbyChanged(room.name);
}

void RoomService::CreateObject(PeerId peer, Client& client, Room& room, const Message& m) {
    const std::string name = m.Text("template");
    if (name.empty() || name.size() > limits_.maxTemplateBytes)
        return Refuse(
            peer, m.request, RoomError::BadValue,
            "a template name is 1 to " + std::to_string(limits_.maxTemplateBytes) + " bytes");
    if (!IsPose(m.Field("pose")))
        return Refuse(peer, m.request, RoomError::BadValue, "a pose is [x, y, z, qx, qy, qz, qw]");
    // Everything is checked before an id is taken, so a refused request uses up neither an id nor
    // a place in the room.
    if (m.body.contains("data") && EncodedBytes(m.Field("data")) > limits_.maxObjectDataBytes)
        return Refuse(peer, m.request, RoomError::TooLarge, "object data");
    if (room.objects.size() >= limits_.maxObjectsPerRoom)
        return Refuse(peer, m.request, RoomError::TooMany, "objects in the room");
    const ObjectId id = room.nextObject++;
    NetObject& object = room.objects[id];
    object.templateName = name;
    object.owner = client.actor;
    object.pose = m.Field("pose");
    object.data = m.Field("data");
    Json body = {
        {"object", id}, {"template", name}, {"owner", client.actor}, {"pose", object.pose}};
    if (!object.data.is_null()) body["data"] = object.data;
    // The creator's copy carries the request number and serves as the reply, so there is no Ok;
    // the others get 0. The body is copied here and moved in the next line, so the two cannot
    // change places.
    Push(peer, Message{MessageKind::RoomObjectCreated, m.request, body});
    ToRoom(room, Message{MessageKind::RoomObjectCreated, 0, std::move(body)}, client.actor);
}

void RoomService::DestroyObject(PeerId peer, Client& client, Room& room, const Message& m) {
    const ObjectId id = m.Uint("object");
    auto it = room.objects.find(id);
    if (it == room.objects.end())
        return Refuse(peer, m.request, RoomError::NoSuchObject, std::to_string(id));
    // Being master gives no right here: only the owner can destroy an object, and the same holds
    // for GrantObject.
    if (it->second.owner != client.actor)
        return Refuse(peer, m.request, RoomError::NotOwner, "object " + std::to_string(id));
    room.objects.erase(it);
    Ok(peer, m.request);
    ToRoom(room, Message{MessageKind::RoomObjectDestroyed, 0, {{"object", id}}});
}

void RoomService::GrantObject(PeerId peer, Client& client, Room& room, const Message& m) {
    const ObjectId id = m.Uint("object");
    const ActorNumber to = m.Uint("actor");
    auto it = room.objects.find(id);
    if (it == room.objects.end())
        return Refuse(peer, m.request, RoomError::NoSuchObject, std::to_string(id));
    if (it->second.owner != client.actor)
        return Refuse(peer, m.request, RoomError::NotOwner, "object " + std::to_string(id));
    // The new owner has to be in the room: SendObject looks up the owner's peer with at(), and
    // only an owner's leaving cleans up its objects.
    if (!room.actors.count(to))
        return Refuse(peer, m.request, RoomError::NoSuchActor, std::to_string(to));
    it->second.owner = to;
    Ok(peer, m.request);
    ToRoom(room, Message{MessageKind::RoomObjectOwner,
                         0,
                         {{"sender", client.actor}, {"object", id}, {"owner", to}}});
}

// Any actor in the room may speak to an object's owner, while only the owner may speak for the
// object to the others or to one actor. The Owner case is therefore handled before the ownership
// test.
void RoomService::SendObject(PeerId peer, Client& client, Room& room, const net::MessageView& m) {
    const ObjectId id = m.Uint("object");
    auto it = room.objects.find(id);
    if (it == room.objects.end())
        return Refuse(peer, m.request, RoomError::NoSuchObject, std::to_string(id));
    const ActorNumber owner = it->second.owner;
    const bool reliable = m.Bool("reliable", true);
    const bool args = m.Has("args");
    // The writer is told the number of fields in advance, so it must match what is written:
    // sender, object and name make 3, args the fourth. relayed_ is one shared buffer, to be sent
    // before another message is written to it.
    net::MessageWriter writer(relayed_, MessageKind::RoomObjectMessage, 0, args ? 4 : 3);
    writer.Uint("sender", client.actor).Uint("object", id).Text("name", m.Text("name"));
    if (args) writer.Raw("args", m.Raw("args"));
    const std::uint64_t to = m.Uint("to");
    if (to == static_cast<std::uint64_t>(net::ObjectTarget::Owner)) {
        PushEncoded(room.actors.at(owner).peer, relayed_, reliable);
        return Ok(peer, m.request);
    }
    if (to != static_cast<std::uint64_t>(net::ObjectTarget::Others) &&
        to != static_cast<std::uint64_t>(net::ObjectTarget::Actor))
        return Refuse(peer, m.request, RoomError::BadValue, "to is 0, 1 or 2");
    if (owner != client.actor)
        return Refuse(peer, m.request, RoomError::NotOwner,
                      "only the owner of object " + std::to_string(id) + " speaks for it");
    if (to == static_cast<std::uint64_t>(net::ObjectTarget::Others)) {
        ToRoomEncoded(room, relayed_, client.actor, reliable);
        return Ok(peer, m.request);
    }
    auto target = room.actors.find(m.Uint("actor"));
    // The Has test refuses a message without an actor, whatever number the lookup above worked
    // with.
    if (!m.Has("actor") || target == room.actors.end())
        return Refuse(peer, m.request, RoomError::NoSuchActor, std::to_string(m.Uint("actor")));
    PushEncoded(target->second.peer, relayed_, reliable);
    Ok(peer, m.request);
}

// Forwards at most one batch per client and tick. The first in a tick goes out at once; a later
// one waits for Tick and replaces any batch already held, so receivers get the newest state and
// not a backlog.
void RoomService::SendStream(PeerId peer, Client& client, Room& room, const net::MessageView& m) {
    const auto owned = [&](std::uint64_t id) {
        auto it = room.objects.find(id);
        return it != room.objects.end() && it->second.owner == client.actor;
    };
    net::RecordCounts mine;
    if (!net::KeepRecordsInPlace(m.Raw("records"), owned, &streamed_, &mine))
        return Refuse(peer, m.request, RoomError::BadValue, "records are [[object, record], ...]");
    // Goes on after this refusal: of five records with two for objects of others, the two are
    // counted as one refusal and the other three are still sent.
    if (mine.dropped)
        Refuse(peer, m.request, RoomError::NotOwner, "stream records of objects it does not own");
    if (mine.kept == 0) return;
    // Uses the time of the last Tick and not a fresh clock reading, so all messages between two
    // calls of Tick fall in the same tick.
    const std::int64_t tick = TickOf(lastTick_);
    if (tick > client.lastStreamTick) {
        client.lastStreamTick = tick;
        client.held.waiting = false;
        return ForwardStream(client, room, streamed_);
    }
    client.held.records.assign(streamed_);
    // The flag keeps a client that is already waiting from being queued again when its held batch
    // is replaced.
    if (!client.held.waiting) holding_.push_back(peer);
    client.held.waiting = true;
}

void RoomService::ForwardStream(Client& client, Room& room, std::string_view records) {
    // Ownership may have moved while the records waited.
    net::RecordCounts still;
    // The result goes to a buffer of its own, since records may be a view of streamed_ or of the
    // held batch and must stay readable while being filtered.
    const bool read = net::KeepRecordsInPlace(
        records,
        [&](std::uint64_t id) {
            auto it = room.objects.find(id);
            return it != room.objects.end() && it->second.owner == client.actor;
        },
        &forwarded_, &still);
    if (!read || still.kept == 0) return;
    net::MessageWriter writer(relayed_, MessageKind::RoomStreamRecords, 0, 2);
    writer.Uint("sender", client.actor).Raw("records", forwarded_);
    // Sent unreliably and not to the sender; a lost batch is made up for by the next one.
    ToRoomEncoded(room, relayed_, client.actor, false);
}

void RoomService::RaiseEvent(PeerId peer, Client& client, Room& room, const net::MessageView& m) {
    const std::uint64_t to = m.Uint("to");
    // Refusing larger numbers here means the cast in the switch below always gives one of its four
    // cases.
    if (to > static_cast<std::uint64_t>(net::EventTarget::Listed))
        return Refuse(peer, m.request, RoomError::BadValue, "to is 0 to 3");
    if (to == static_cast<std::uint64_t>(net::EventTarget::Listed) && !m.Has("actors"))
        return Refuse(peer, m.request, RoomError::BadValue, "listed events name their actors");
    const bool data = m.Has("data");
    if (data && EncodedBytesOfRaw(m.Raw("data")) > limits_.maxEventDataBytes)
        return Refuse(peer, m.request, RoomError::TooLarge, "event data");
    const bool cache = m.Bool("cache", false);
    // Checked before anything is sent, so an event that cannot be cached is not delivered either.
    if (cache && room.cache.size() >= limits_.maxCachedEvents)
        return Refuse(peer, m.request, RoomError::TooMany, "cached events in the room");
    const bool reliable = m.Bool("reliable", true);
    // A joiner gets the cache inside its whole room, which is made of values anyway.
    Json cached;
    // The bytes are decoded only for the cache, because Whole builds its event list from values;
    // an event that is just relayed stays as it came. If decoding fails, a null is cached.
    if (cache && data) cached = net::DecodeValue(m.Raw("data")).value_or(nullptr);
    net::MessageWriter writer(relayed_, MessageKind::RoomEvent, 0, data ? 3 : 2);
    writer.Uint("sender", client.actor).Uint("code", m.Uint("code"));
    if (data) writer.Raw("data", m.Raw("data"));
    switch (static_cast<net::EventTarget>(to)) {
        case net::EventTarget::Others:
            ToRoomEncoded(room, relayed_, client.actor, reliable);
            break;
        case net::EventTarget::All:
            // Actor number 0 leaves nobody out, so unlike Others the sender hears its own event.
            ToRoomEncoded(room, relayed_, 0, reliable);
            break;
        case net::EventTarget::Master:
            // The lookup holds because a room with actors has its master among them: Join sets the
            // first one and Leave passes the role on.
            PushEncoded(room.actors.at(room.master).peer, relayed_, reliable);
            break;
        case net::EventTarget::Listed: {
            // Each receiver once: at most the room's actors are ever in the list.
            listedSent_.clear();
            net::UintsReader actors(m.Raw("actors"));
            // Numbers not in the room and repeats are passed over without a refusal: [3, 3, 9]
            // with no actor 9 sends one message, to 3.
            for (std::uint64_t number; actors.Next(&number);) {
                auto target = room.actors.find(number);
                if (target == room.actors.end() ||
                    std::find(listedSent_.begin(), listedSent_.end(), number) != listedSent_.end())
                    continue;
                listedSent_.push_back(number);
                PushEncoded(target->second.peer, relayed_, reliable);
            }
            break;
        }
    }
    // The sender's number is stored with the event, so Leave can find and drop it when that actor
    // goes.
    if (cache) room.cache.push_back({client.actor, m.Uint("code"), std::move(cached)});
    Ok(peer, m.request);
}

// A peer that never sent a message has no record, and nothing is done. Leave must come before the
// erase, since it works on the client's record; an entry left in holding_ is dropped by the next
// Tick.
void RoomService::Left(PeerId peer) {
    auto it = clients_.find(peer);
    if (it == clients_.end()) return;
    if (!it->second.room.empty()) Leave(peer, it->second);
    clients_.erase(it);
}

// Only notes the name. Tick looks up the room's state when it sends, so ten changes to a room
// between two ticks cost one entry.
void RoomService::LobbyChanged(const std::string& name) {
    lobbyChanges_.push_back(name);
}

void RoomService::SendWholeLobby(PeerId peer) {
    std::vector<Json> visible;
    for (const auto& [name, room] : rooms_)
        if (room.visible) visible.push_back(Summary(room));
    // A name held here wins over the other servers' list, so the client is not told of the same
    // name twice.
    for (const auto& [name, room] : others_)
        if (room.visible && !rooms_.count(name)) visible.push_back(Summary(room));
    std::size_t at = 0;
    // The loop runs at least once, so an empty lobby is sent too and clears what the client knew.
    // 600 rooms go as 256, 256 and 88, and only the first part is marked whole, since at is 256
    // after it and 512 after the second.
    do {
        Json rooms = Json::array();
        for (std::size_t i = 0; i < kRoomsPerLobbyMessage && at < visible.size(); ++i, ++at)
            rooms.push_back(std::move(visible[at]));
        // The first part replaces what the client knew; the rest add to it.
        const bool whole = at <= kRoomsPerLobbyMessage;
        Push(peer,
             Message{MessageKind::RoomLobby, 0, {{"rooms", std::move(rooms)}, {"whole", whole}}});
    } while (at < visible.size());
}

// Does the two delayed jobs: sends held stream records whose tick has passed, then tells the
// clients in the lobby which rooms changed.
void RoomService::Tick(Clock::time_point now) {
    lastTick_ = now;
    const std::int64_t tick = TickOf(now);
    // Only the few clients with a record held, not every client on every turn.
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < holding_.size(); ++i) {
        const PeerId peer = holding_[i];
        auto it = clients_.find(peer);
        // Entries become stale when a client goes or changes rooms, and are dropped here. A client
        // listed twice after rejoining is sent once, as the first entry clears the flag.
        if (it == clients_.end() || !it->second.held.waiting) continue;
        Client& client = it->second;
        if (tick <= client.lastStreamTick) {
            // Those still waiting are moved to the front while the loop reads on; the write
            // position never passes i, so no unread entry is lost. Of three entries with the
            // second due, the first and third stay and resize cuts the list to 2.
            holding_[waiting++] = peer;
            continue;
        }
        client.lastStreamTick = tick;
        client.held.waiting = false;
        auto room = rooms_.find(client.room);
        if (room != rooms_.end()) ForwardStream(client, room->second, client.held.records);
    }
    holding_.resize(waiting);
    if (lobbyChanges_.empty()) return;
    // unique removes only neighbours that are equal, so the names have to be sorted first.
    std::sort(lobbyChanges_.begin(), lobbyChanges_.end());
    lobbyChanges_.erase(std::unique(lobbyChanges_.begin(), lobbyChanges_.end()),
                        lobbyChanges_.end());
    // Each part within one packet: at most kRoomsPerLobbyMessage rooms or names.
    std::vector<Json> parts;
    Json rooms = Json::array();
    Json removed = Json::array();
    auto close = [&] {
        Json body = {{"rooms", std::move(rooms)}, {"whole", false}};
        if (!removed.empty()) body["removed"] = std::move(removed);
        parts.push_back(std::move(body));
        // The arrays were moved away and are made anew, so a part with only removals still carries
        // an empty list of rooms.
        rooms = Json::array();
        removed = Json::array();
    };
    for (const std::string& name : lobbyChanges_) {
        // A room held here decides alone, even when hidden; the other servers' list counts only if
        // there is none. What is hidden or gone is told as removed, whether or not the client knew
        // of it.
        auto it = rooms_.find(name);
        auto other = others_.find(name);
        if (it != rooms_.end() && it->second.visible)
            rooms.push_back(Summary(it->second));
        else if (it == rooms_.end() && other != others_.end() && other->second.visible)
            rooms.push_back(Summary(other->second));
        else
            removed.push_back(name);
        if (rooms.size() + removed.size() >= kRoomsPerLobbyMessage) close();
    }
    // Sends the last, partly filled part; if the count came out at an exact multiple of the limit
    // there is none.
    if (!rooms.empty() || !removed.empty()) close();
    lobbyChanges_.clear();
    for (auto& [peer, client] : clients_) {
        // Clients in a room are left out, as they get the whole lobby when they leave. One that
        // signed in since the last Tick may hear of a room twice, which changes nothing, as each
        // entry is a full summary.
        if (client.nickname.empty() || !client.room.empty()) continue;
        for (const Json& body : parts) Push(peer, Message{MessageKind::RoomLobby, 0, body});
    }
}

}  // namespace engine::rooms
