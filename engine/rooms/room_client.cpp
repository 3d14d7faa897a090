/*
 * Runs the client's side of a room session across two threads. Public calls queue messages for a
 * network thread, which sends them, follows a room request to another server process when told to,
 * and queues what arrives. Poll drains that queue on the caller's side, updates the lobby, the
 * current room and the pending requests, and returns notifications in order. The threads meet only
 * in Link, through its mutex and two atomics; the other members have no lock, so requests and Poll
 * belong on one thread.
 */
#include "engine/rooms/room_client.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/net/net_client.h"

namespace engine::rooms {
namespace {

using Json = nlohmann::json;
using net::Message;
using net::MessageKind;

// Request numbers: 0 marks a message that is not tracked for a reply (see Fire), 1 is the sign-in,
// and callers' requests count up from 2.
constexpr std::uint64_t kSignInRequest = 1;
// How long the connection's thread waits for traffic before it looks for requests to send.
constexpr std::chrono::milliseconds kServiceWait{1};
// How many processes of a shared directory one room request may be sent on to.
constexpr int kMaxFollows = 3;

// Reads seven numbers, three of position and then four of rotation. Another shape gives the
// default pose, and an element that is not a number counts as 0.
ObjectPose PoseOf(const Json& pose) {
    ObjectPose out;
    if (!pose.is_array() || pose.size() != 7) return out;
    for (std::size_t i = 0; i < 7; ++i) {
        const double v = pose[i].is_number() ? pose[i].get<double>() : 0.0;
        if (i < 3)
            out.position[i] = v;
        else
            out.rotation[i - 3] = v;
    }
    return out;
}

Json PoseJson(const ObjectPose& pose) {
    return Json::array({pose.position[0], pose.position[1], pose.position[2], pose.rotation[0],
                        pose.rotation[1], pose.rotation[2], pose.rotation[3]});
}

// Gives 0 for a missing, negative, fractional or non-numeric value, so callers can treat 0 as "no
// such id" without a separate check.
std::uint64_t UintOf(const Json& object, const char* key) {
    if (!object.is_object()) return 0;
    auto it = object.find(key);
    return it != object.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

std::string TextOf(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool BoolOf(const Json& object, const char* key, bool otherwise) {
    if (!object.is_object()) return otherwise;
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

// Returns a copy, null when the field is missing. Looping over null runs zero times, so callers
// iterate the result without testing it first.
Json FieldOf(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it != object.end() ? *it : Json();
}

// An object needs a nonzero id and a nonzero owner; without either it is refused. The other fields
// may be missing and then keep empty or default values.
std::optional<RoomObject> ObjectOf(const Json& o) {
    RoomObject object;
    object.id = UintOf(o, "object");
    object.templateName = TextOf(o, "template");
    object.owner = UintOf(o, "owner");
    object.pose = PoseOf(FieldOf(o, "pose"));
    object.data = FieldOf(o, "data");
    if (object.id == 0 || object.owner == 0) return std::nullopt;
    return object;
}

RoomNotification Notice(RoomNotice kind) {
    RoomNotification n;
    n.kind = kind;
    return n;
}

}  // namespace

const char* RoomNoticeName(RoomNotice notice) {
    // Indexed by the enum's value with no range check, so the order here must follow RoomNotice
    // and a new notice needs its name at the same position.
    static constexpr const char* kNames[] = {
        "Connected",         "LobbyChanged",  "CreatedRoom",     "JoinedRoom",
        "LeftRoom",          "PlayerEntered", "PlayerLeft",      "MasterSwitched",
        "PropertiesChanged", "ObjectCreated", "ObjectDestroyed", "OwnershipChanged",
        "ObjectMessage",     "StreamRecord",  "Event",           "RequestFailed",
        "Disconnected"};
    return kNames[static_cast<std::size_t>(notice)];
}

struct RoomClient::Link {
    struct Outgoing {
        Message message;
        std::uint8_t channel;
        bool reliable;
    };
    struct Incoming {
        std::optional<Message> message;
        std::string lost;  // set on the last one: why the connection ended
    };

    RoomClient::Settings settings;
    std::mutex mutex;
    std::deque<Outgoing> outgoing;
    std::deque<Incoming> incoming;
    // Set by the caller's thread and checked at each pass of the loop; SignIn also hands it to
    // Connect.
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> roundTrip{0};
    std::thread thread;
    std::string ticket;
    net::Endpoint server;  // under `mutex`

    // Each way out of RunConnected calls this exactly once and queues nothing after it, so Poll
    // can take the entry without a message as the last one.
    void Lost(std::string why) {
        std::lock_guard lock(mutex);
        incoming.push_back({std::nullopt, std::move(why)});
    }

    // A create, join or random join: answered by RoomJoined or a RoomReply, which may send
    // the client to another process of a shared directory.
    static bool IsRoomRequest(MessageKind kind) {
        return kind == MessageKind::RoomCreate || kind == MessageKind::RoomJoin ||
               kind == MessageKind::RoomJoinRandom;
    }

    // Used for the first connection and again for each process followed. The number is the same
    // each time: once the first reply has cleared the pending entry, TakeReply ignores later ones,
    // so Connected is not announced twice.
    std::unique_ptr<net::NetClient> SignIn(const net::Endpoint& server, std::string* why) {
        std::unique_ptr<net::NetClient> client = net::NetClient::Connect(
            server, settings.serverKey, settings.connectTimeout, why, &stop);
        if (client)
            client->Send(Message{MessageKind::RoomSignIn, kSignInRequest, {{"ticket", ticket}}});
        return client;
    }

    void Run() {
        std::string why;
        // Kept while the connection lives, to sign in again where a room request is sent.
        ticket = std::move(settings.ticket);
        RunConnected(&why);
        // Has to wait until RunConnected is over, because each followed redirect signs in with the
        // ticket again.
        ticket.assign(ticket.size(), '\0');
    }

    // Each pass takes over new requests, sends what may go out, services the connection, hands on
    // what arrived and then, if told to, changes servers. The local `server` is this thread's own
    // copy, readable without the lock; the member of the same name is there for
    // RoomClient::server().
    void RunConnected(std::string* why) {
        net::Endpoint server = settings.server;
        {
            std::lock_guard lock(mutex);
            this->server = server;
        }
        std::unique_ptr<net::NetClient> client = SignIn(server, why);
        if (!client) return Lost(*why);
        // What comes after a room request waits for its answer: it belongs to the room, which
        // may be on another process.
        std::deque<Outgoing> queued;
        // The room request still without an answer, kept whole so that it can be sent again to
        // another process.
        std::optional<Outgoing> awaiting;
        int follows = 0;
        while (!stop.load()) {
            {
                std::lock_guard lock(mutex);
                // Only moves happen under the lock; sending waits until it is released, so a
                // caller queuing a request is not held up by the network.
                for (Outgoing& o : outgoing) queued.push_back(std::move(o));
                outgoing.clear();
            }
            bool ok = true;
            // Stops right after a room request. If JoinRoom is followed by SendStream, the stream
            // stays in `queued` until the join is answered, and so reaches the process that holds
            // the room.
            while (ok && !awaiting && !queued.empty()) {
                Outgoing o = std::move(queued.front());
                queued.pop_front();
                ok = client->Send(o.message, o.channel, o.reliable);
                if (IsRoomRequest(o.message.kind)) {
                    awaiting = std::move(o);
                    follows = 0;
                }
            }
            std::deque<Incoming> got;
            std::optional<net::Endpoint> follow;
            if (ok)
                ok = client->Service(
                    kServiceWait,
                    [&](Message&& m) {
                        // Matching both number and kind lets lobby news and other traffic pass
                        // through while a room request is open.
                        const bool answer =
                            awaiting && m.request == awaiting->message.request &&
                            (m.kind == MessageKind::RoomReply || m.kind == MessageKind::RoomJoined);
                        if (answer && m.kind == MessageKind::RoomReply && follows < kMaxFollows &&
                            m.Uint("error") == static_cast<std::uint64_t>(RoomError::Elsewhere)) {
                            // A redirect that can be followed is swallowed here, so the caller
                            // sees only the final answer. An unreadable address, or a fourth
                            // redirect with kMaxFollows at 3, falls through and is delivered as an
                            // ordinary reply.
                            follow = net::ParseEndpoint(TextOf(m.Field("value"), "server"));
                            if (follow) return;
                        }
                        if (answer) awaiting.reset();
                        got.push_back({std::move(m), {}});
                    },
                    why);
            roundTrip.store(client->roundTripMs());
            {
                // Done before the loss check below, so messages received in the same pass as a
                // failure still reach Poll ahead of the end entry.
                std::lock_guard lock(mutex);
                for (Incoming& in : got) incoming.push_back(std::move(in));
            }
            if (!ok)
                return Lost(why->empty()
                                ? "the connection to the room server " + server.Text() + " was lost"
                                : *why);
            if (follow) {
                // The new connection is made before the old one is given up. If it fails the
                // session ends, with the reason SignIn reported.
                std::unique_ptr<net::NetClient> next = SignIn(*follow, why);
                if (!next) return Lost(*why);
                client->Flush();
                client = std::move(next);
                server = *follow;
                {
                    std::lock_guard lock(mutex);
                    this->server = server;
                }
                ++follows;
                // Sent with its original request number, so the caller's number and the entry in
                // pending_ still match the answer. `awaiting` stays set, which keeps later
                // messages back until that answer comes.
                client->Send(awaiting->message, awaiting->channel, awaiting->reliable);
            }
        }
        // Reached only through `stop`. Requests not yet handed to the connection are dropped at
        // this point.
        client->Flush();
        Lost("disconnected from the room server " + server.Text() + " on request");
    }
};

// Settings and the pending sign-in are in place before the thread starts, so neither needs the
// lock. The thread gets the Link pointer rather than `this`, and so never touches the client's
// unlocked members.
RoomClient::RoomClient(Settings settings)
    : link_(std::make_unique<Link>()), nextRequest_(kSignInRequest + 1) {
    link_->settings = std::move(settings);
    pending_[kSignInRequest] = MessageKind::RoomSignIn;
    Link* link = link_.get();
    link_->thread = std::thread([link] { link->Run(); });
}

RoomClient::~RoomClient() {
    link_->stop = true;
    // The thread uses Link until it returns, so the join must finish before link_ is destroyed.
    if (link_->thread.joinable()) link_->thread.join();
}

// Only raises the flag and returns at once. The room and lobby stay as they are until a later Poll
// meets the end entry and reports Disconnected.
void RoomClient::Disconnect() {
    link_->stop = true;
}

net::Endpoint RoomClient::server() const {
    std::lock_guard lock(link_->mutex);
    return link_->server;
}

std::uint32_t RoomClient::roundTripMs() const {
    return link_->roundTrip.load();
}

// Remembers the kind under the number because a RoomReply is interpreted by what was asked. The
// returned number comes back in RequestFailed if the server refuses.
std::uint64_t RoomClient::Request(MessageKind kind, Json body) {
    const std::uint64_t number = nextRequest_++;
    pending_[number] = kind;
    std::lock_guard lock(link_->mutex);
    link_->outgoing.push_back({Message{kind, number, std::move(body)}, net::kRequestChannel, true});
    return number;
}

// For messages whose reply is not tracked: nothing enters pending_, so a refusal would not be
// reported. Unreliable ones use the stream channel, apart from the requests.
void RoomClient::Fire(MessageKind kind, Json body, bool reliable) {
    std::lock_guard lock(link_->mutex);
    link_->outgoing.push_back({Message{kind, 0, std::move(body)},
                               reliable ? net::kRequestChannel : net::kStreamChannel, reliable});
}

std::uint64_t RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    Json body = {{"name", name},
                 {"maxPlayers", options.maxPlayers},
                 {"open", options.open},
                 {"visible", options.visible}};
    if (options.custom.is_object() && !options.custom.empty()) body["custom"] = options.custom;
    return Request(MessageKind::RoomCreate, std::move(body));
}

std::uint64_t RoomClient::JoinRoom(const std::string& name) {
    return Request(MessageKind::RoomJoin, {{"name", name}});
}

std::uint64_t RoomClient::JoinRandomRoom() {
    return Request(MessageKind::RoomJoinRandom, Json::object());
}

std::uint64_t RoomClient::LeaveRoom() {
    return Request(MessageKind::RoomLeave, Json::object());
}

// Only what is given goes into the body: an absent flag or null changes are left out rather than
// sent as a value. SetProperties(false, nullopt, null) sends just "open": false.
std::uint64_t RoomClient::SetProperties(std::optional<bool> open, std::optional<bool> visible,
                                        const Json& customChanges) {
    Json body = Json::object();
    if (open) body["open"] = *open;
    if (visible) body["visible"] = *visible;
    if (!customChanges.is_null()) body["custom"] = customChanges;
    return Request(MessageKind::RoomSetProperties, std::move(body));
}

std::uint64_t RoomClient::CreateObject(const std::string& templateName, const ObjectPose& pose,
                                       const Json& data) {
    Json body = {{"template", templateName}, {"pose", PoseJson(pose)}};
    if (!data.is_null()) body["data"] = data;
    return Request(MessageKind::RoomCreateObject, std::move(body));
}

std::uint64_t RoomClient::DestroyObject(ObjectId object) {
    return Request(MessageKind::RoomDestroyObject, {{"object", object}});
}

std::uint64_t RoomClient::GrantObject(ObjectId object, ActorNumber actor) {
    return Request(MessageKind::RoomGrantObject, {{"object", object}, {"actor", actor}});
}

void RoomClient::SendToOthers(ObjectId object, const std::string& name, const Json& args,
                              bool reliable) {
    // `reliable` is used twice: in the body for the server to read, and in Fire to choose the
    // channel for this client's own sending.
    Json body = {{"object", object},
                 {"to", static_cast<std::uint64_t>(net::ObjectTarget::Others)},
                 {"name", name},
                 {"reliable", reliable}};
    if (!args.is_null()) body["args"] = args;
    Fire(MessageKind::RoomSendObject, std::move(body), reliable);
}

void RoomClient::SendToActor(ObjectId object, ActorNumber actor, const std::string& name,
                             const Json& args, bool reliable) {
    Json body = {{"object", object},
                 {"to", static_cast<std::uint64_t>(net::ObjectTarget::Actor)},
                 {"actor", actor},
                 {"name", name},
                 {"reliable", reliable}};
    if (!args.is_null()) body["args"] = args;
    Fire(MessageKind::RoomSendObject, std::move(body), reliable);
}

void RoomClient::SendToOwner(ObjectId object, const std::string& name, const Json& args,
                             bool reliable) {
    Json body = {{"object", object},
                 {"to", static_cast<std::uint64_t>(net::ObjectTarget::Owner)},
                 {"name", name},
                 {"reliable", reliable}};
    if (!args.is_null()) body["args"] = args;
    Fire(MessageKind::RoomSendObject, std::move(body), reliable);
}

void RoomClient::SendStream(const std::vector<std::pair<ObjectId, Json>>& records) {
    if (records.empty()) return;
    Json list = Json::array();
    // Each record travels as a pair, object 7 with record R becoming [7, R], the shape that the
    // RoomStreamRecords case in Take reads back.
    for (const auto& [object, record] : records) list.push_back(Json::array({object, record}));
    Fire(MessageKind::RoomSendStream, {{"records", std::move(list)}}, false);
}

void RoomClient::RaiseEvent(std::uint64_t code, const Json& data, net::EventTarget to,
                            const std::vector<ActorNumber>& actors, bool reliable, bool cache) {
    Json body = {{"code", code},
                 {"to", static_cast<std::uint64_t>(to)},
                 {"reliable", reliable},
                 {"cache", cache}};
    if (!data.is_null()) body["data"] = data;
    // The actor list is sent only for the Listed target; with another target the argument is
    // ignored.
    if (to == net::EventTarget::Listed) body["actors"] = actors;
    Fire(MessageKind::RoomRaiseEvent, std::move(body), reliable);
}

// Swaps the whole queue out under the lock and works on it afterwards, so the network thread is
// not blocked while notifications are built. Several messages may give several notices, and some
// give none.
std::vector<RoomNotification> RoomClient::Poll() {
    std::deque<Link::Incoming> got;
    {
        std::lock_guard lock(link_->mutex);
        got.swap(link_->incoming);
    }
    std::vector<RoomNotification> out;
    for (Link::Incoming& in : got) {
        if (ended_) break;
        if (in.message) {
            Take(*in.message, &out);
            continue;
        }
        // From here on the client is finished: state is cleared and ended_ makes later entries and
        // later polls yield nothing.
        ended_ = true;
        connected_ = false;
        room_.reset();
        lobby_.clear();
        RoomNotification n = Notice(RoomNotice::Disconnected);
        n.error = refusal_.error;
        // A refused sign-in stops the thread itself, whose own text would then say "on request";
        // the stored refusal is the real cause and takes precedence.
        n.detail = refusal_.detail.empty() ? in.lost : refusal_.detail;
        out.push_back(std::move(n));
    }
    return out;
}

// Settles a pending request once: the entry is erased, so a second reply with that number, or one
// with an unknown number, is ignored.
void RoomClient::TakeReply(Message& m, std::vector<RoomNotification>* out) {
    auto it = pending_.find(m.request);
    if (it == pending_.end()) return;
    const MessageKind kind = it->second;
    pending_.erase(it);
    const std::uint64_t number = m.Uint("error");
    if (kind == MessageKind::RoomSignIn) {
        if (number != 0) {
            // The server keeps a refused client to no purpose; end it here.
            refusal_.error = number <= static_cast<std::uint64_t>(kLastRoomError)
                                 ? static_cast<RoomError>(number)
                                 : RoomError::BadValue;
            refusal_.detail = "the room server refused the sign-in: " + m.Text("detail");
            link_->stop = true;
            return;
        }
        connected_ = true;
        nickname_ = TextOf(m.Field("value"), "nickname");
        out->push_back(Notice(RoomNotice::Connected));
        return;
    }
    if (number != 0) {
        RoomNotification n = Notice(RoomNotice::RequestFailed);
        n.request = m.request;
        n.failed = kind;
        n.error = number <= static_cast<std::uint64_t>(kLastRoomError)
                      ? static_cast<RoomError>(number)
                      : RoomError::BadValue;
        n.detail = m.Text("detail");
        out->push_back(std::move(n));
        return;
    }
    // Success is announced only for leaving, and only while in a room. Other requests that succeed
    // just lose their pending entry here.
    if (kind == MessageKind::RoomLeave && room_) {
        RoomNotification n = Notice(RoomNotice::LeftRoom);
        n.name = room_->name;
        room_.reset();
        out->push_back(std::move(n));
    }
}

// Builds the complete room first and swaps it in at the end, so the notices describe a finished
// state. They come out as CreatedRoom (only if this client asked to create), JoinedRoom, one
// ObjectCreated per object and then the events sent along.
void RoomClient::TakeJoined(Message& m, std::vector<RoomNotification>* out) {
    const Json& r = m.Field("room");
    auto it = pending_.find(m.request);
    // Must be read before the entry is erased, as the message itself is not consulted for whether
    // the room was created or joined.
    const bool created = it != pending_.end() && it->second == MessageKind::RoomCreate;
    if (it != pending_.end()) pending_.erase(it);
    CurrentRoom room;
    room.name = TextOf(r, "name");
    room.maxPlayers = UintOf(r, "maxPlayers");
    room.open = BoolOf(r, "open", true);
    room.visible = BoolOf(r, "visible", true);
    room.custom = FieldOf(r, "custom").is_object() ? FieldOf(r, "custom") : Json::object();
    room.master = UintOf(r, "master");
    room.you = UintOf(r, "actor");
    for (const Json& a : FieldOf(r, "actors"))
        if (UintOf(a, "actor") != 0) room.actors[UintOf(a, "actor")] = TextOf(a, "nickname");
    // Objects and events are collected here while parsing and appended last, so a caller hears
    // JoinedRoom before anything inside the room.
    std::vector<RoomNotification> after;
    for (const Json& o : FieldOf(r, "objects")) {
        std::optional<RoomObject> object = ObjectOf(o);
        if (!object) continue;
        RoomNotification n = Notice(RoomNotice::ObjectCreated);
        n.object = object->id;
        n.actor = object->owner;
        n.name = object->templateName;
        n.data = object->data;
        after.push_back(std::move(n));
        // Moves the object away, so the notice above has to copy its fields first.
        room.objects[object->id] = std::move(*object);
    }
    for (const Json& e : FieldOf(r, "events")) {
        RoomNotification n = Notice(RoomNotice::Event);
        n.sender = UintOf(e, "sender");
        n.code = UintOf(e, "code");
        n.data = FieldOf(e, "data");
        after.push_back(std::move(n));
    }
    room_ = std::move(room);
    lobby_.clear();  // the lobby is heard again after leaving
    if (created) {
        RoomNotification n = Notice(RoomNotice::CreatedRoom);
        n.name = room_->name;
        out->push_back(std::move(n));
    }
    RoomNotification joined = Notice(RoomNotice::JoinedRoom);
    joined.name = room_->name;
    joined.actor = room_->you;
    joined.players = room_->actors.size();
    joined.master = room_->master;
    out->push_back(std::move(joined));
    for (RoomNotification& n : after) out->push_back(std::move(n));
}

// A whole list replaces the lobby; otherwise the message is a change. With A and B known, a
// partial message listing C and removing A leaves B and C. LobbyChanged is reported once per
// message, however many rooms it touched.
void RoomClient::TakeLobby(const Message& m, std::vector<RoomNotification>* out) {
    if (m.Field("whole").get<bool>()) lobby_.clear();
    for (const Json& r : m.Field("rooms")) {
        RoomSummary summary;
        summary.name = TextOf(r, "name");
        if (summary.name.empty()) continue;
        summary.players = UintOf(r, "players");
        summary.maxPlayers = UintOf(r, "maxPlayers");
        summary.open = BoolOf(r, "open", true);
        summary.visible = BoolOf(r, "visible", true);
        lobby_[summary.name] = std::move(summary);
    }
    for (const Json& name : m.Field("removed"))
        if (name.is_string()) lobby_.erase(name.get<std::string>());
    out->push_back(Notice(RoomNotice::LobbyChanged));
}

// Replies, lobby news and joins are handled with or without a current room. The kinds after them
// change or report on room_ and need one.
void RoomClient::Take(Message& m, std::vector<RoomNotification>* out) {
    switch (m.kind) {
        case MessageKind::RoomReply:
            return TakeReply(m, out);
        case MessageKind::RoomLobby:
            return TakeLobby(m, out);
        case MessageKind::RoomJoined:
            return TakeJoined(m, out);
        default:
            break;
    }
    if (!room_) return;  // a room's news that crossed the client's leaving
    RoomNotification n;
    switch (m.kind) {
        case MessageKind::RoomActorEntered:
            n.kind = RoomNotice::PlayerEntered;
            n.actor = m.Uint("actor");
            n.name = m.Text("nickname");
            room_->actors[n.actor] = n.name;
            out->push_back(std::move(n));
            return;
        case MessageKind::RoomActorLeft: {
            n.kind = RoomNotice::PlayerLeft;
            n.actor = m.Uint("actor");
            auto it = room_->actors.find(n.actor);
            // The nickname must be fetched before the entry goes. An unknown actor is still
            // reported, with an empty name.
            if (it != room_->actors.end()) {
                n.name = it->second;
                room_->actors.erase(it);
            }
            out->push_back(std::move(n));
            const ActorNumber master = m.Uint("master");
            // The message names the master after the departure. If actor 1 was master and it says
            // 2, the caller gets PlayerLeft for 1 and then MasterSwitched for 2; an unchanged
            // master adds nothing.
            if (master != room_->master) {
                room_->master = master;
                RoomNotification switched = Notice(RoomNotice::MasterSwitched);
                switched.actor = master;
                out->push_back(std::move(switched));
            }
            return;
        }
        case MessageKind::RoomPropertiesChanged:
            n.kind = RoomNotice::PropertiesChanged;
            n.sender = m.Uint("sender");
            room_->open = m.Field("open").get<bool>();
            room_->visible = m.Field("visible").get<bool>();
            // The message carries the complete set, not just the changes, so it replaces the old
            // one; anything but an object counts as no properties.
            room_->custom = m.Field("custom").is_object() ? m.Field("custom") : Json::object();
            n.data = room_->custom;
            out->push_back(std::move(n));
            return;
        case MessageKind::RoomObjectCreated: {
            std::optional<RoomObject> object = ObjectOf(m.body);
            if (!object) return;
            n.kind = RoomNotice::ObjectCreated;
            // Passes the message's number on, which a caller can compare with the one CreateObject
            // returned. Objects listed on joining carry none.
            n.request = m.request;
            n.object = object->id;
            n.actor = object->owner;
            n.name = object->templateName;
            n.data = object->data;
            room_->objects[object->id] = std::move(*object);
            out->push_back(std::move(n));
            return;
        }
        case MessageKind::RoomObjectDestroyed:
            n.kind = RoomNotice::ObjectDestroyed;
            n.object = m.Uint("object");
            // An object not in the room's table gives no notice, so a repeated destroy is reported
            // once.
            if (room_->objects.erase(n.object) == 0) return;
            out->push_back(std::move(n));
            return;
        case MessageKind::RoomObjectOwner: {
            n.kind = RoomNotice::OwnershipChanged;
            n.sender = m.Uint("sender");
            n.object = m.Uint("object");
            n.actor = m.Uint("owner");
            auto it = room_->objects.find(n.object);
            // Ownership of an unknown object is neither stored nor reported.
            if (it == room_->objects.end()) return;
            it->second.owner = n.actor;
            out->push_back(std::move(n));
            return;
        }
        // Handed on without a look at room_->objects, so the receiver must be ready for an object
        // id it does not know.
        case MessageKind::RoomObjectMessage:
            n.kind = RoomNotice::ObjectMessage;
            n.sender = m.Uint("sender");
            n.object = m.Uint("object");
            n.name = m.Text("name");
            n.data = m.Field("args");
            out->push_back(std::move(n));
            return;
        case MessageKind::RoomStreamRecords: {
            const ActorNumber sender = m.Uint("sender");
            for (const Json& record : m.Field("records")) {
                // A malformed record is skipped alone; the good ones in the same message still
                // come through, in order, each as its own notice.
                if (!record.is_array() || record.size() != 2 || !record[0].is_number_unsigned())
                    continue;
                RoomNotification r = Notice(RoomNotice::StreamRecord);
                r.sender = sender;
                r.object = record[0].get<ObjectId>();
                r.data = record[1];
                out->push_back(std::move(r));
            }
            return;
        }
        case MessageKind::RoomEvent:
            n.kind = RoomNotice::Event;
            n.sender = m.Uint("sender");
            n.code = m.Uint("code");
            n.data = m.Field("data");
            out->push_back(std::move(n));
            return;
        default:
            return;
    }
}

}  // namespace engine::rooms
