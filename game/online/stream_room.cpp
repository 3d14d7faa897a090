/*
 * Keeps the local streams in step with the room's instances: turns room notices into built, bound,
 * re-owned and destroyed streams, and carries the streams' calls and records the other way. A
 * stream made here waits in pending_ under its request number until the room answers, then moves
 * to streams_ under the room's id; a peer's stream goes straight into streams_. Ownership decides
 * the rest, so owner_ is set at once when a stream is made or handed over, before the room
 * confirms it. Calls go out as they are made, or queue while the id is unknown; owned values go
 * out from AfterLateUpdate.
 */
#include "game/online/stream_room.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/rooms/room_connection.h"
#include "game/online/network_objects.h"
#include "game/online/stream_component.h"
#include "game/online/stream_receiver.h"
#include "game/online/stream_wire.h"

namespace tharnvale {
namespace {

using engine::rooms::RoomNotice;
using engine::rooms::RoomNotification;

// What an owner may send before the room has answered its creation; a stream that waits
// longer than any room takes to answer drops the oldest.
constexpr std::size_t kMaxWaitingSends = 256;

bool IsStreamTemplate(std::string_view name) {
    return name == kAvatarStreamTemplate || name == kNpcStreamTemplate;
}

std::string Id(std::uint64_t object) {
    return std::to_string(object);
}

}  // namespace

StreamRoom::StreamRoom(engine::Engine& engine) : engine_(engine) {
    // The engine tears its systems down in no set order: the connection may outlive this.
    engine_.System<engine::rooms::RoomConnection>().Listen(
        [this, alive = alive_](const RoomNotification& n) {
            // The flag is tested before any member is touched, because after destruction the
            // captured this is no longer valid while the lambda's copy of alive_ still is.
            if (*alive) Heard(n);
        });
}

// The streams' scene objects are left alone; only their pointers back here are cleared, both for
// streams with a room id and for those still waiting for one.
StreamRoom::~StreamRoom() {
    *alive_ = false;
    for (auto& [id, stream] : streams_) stream->room_ = nullptr;
    for (auto& [request, p] : pending_)
        if (p.stream) p.stream->room_ = nullptr;
}

StreamRoom* StreamRoom::Find() {
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    return engine ? engine->FindSystem<StreamRoom>() : nullptr;
}

// Null unless a client exists and is in a room, so callers may use room() on the result without a
// further check.
engine::rooms::RoomClient* StreamRoom::client() const {
    auto* rooms = engine_.FindSystem<engine::rooms::RoomConnection>();
    engine::rooms::RoomClient* c = rooms ? rooms->client() : nullptr;
    return c && c->room() ? c : nullptr;
}

std::uint64_t StreamRoom::localActor() const {
    engine::rooms::RoomClient* c = client();
    return c ? c->room()->you : 0;
}

// Empty outside a room and for an actor the room does not list, such as one that has left.
std::string StreamRoom::NicknameOf(std::uint64_t actor) const {
    engine::rooms::RoomClient* c = client();
    if (!c) return {};
    auto it = c->room()->actors.find(actor);
    return it != c->room()->actors.end() ? it->second : std::string();
}

StreamSender StreamRoom::LocalSender() const {
    StreamSender s;
    engine::rooms::RoomClient* c = client();
    if (!c) return s;
    s.actor = c->room()->you;
    s.nickname = c->nickname();
    s.isMaster = c->isMaster();
    return s;
}

// Finds a replica of an NPC by linear search; avatar streams and our own are passed over. The
// empty id is refused first because an NPC stream that has not learned its id yet also has an
// empty guid_ and would match.
StreamComponent* StreamRoom::NpcStreamOf(const std::string& characterId) const {
    if (characterId.empty()) return nullptr;
    for (const auto& [id, stream] : streams_)
        if (!stream->wantMessage && !stream->IsMine() && stream->guid_ == characterId)
            return stream;
    return nullptr;
}

StreamComponent* StreamRoom::FindStream(std::uint64_t objectId) const {
    auto it = streams_.find(objectId);
    return it != streams_.end() ? it->second : nullptr;
}

// The lower bound keeps the period in AfterLateUpdate finite: a rate of 0 becomes 1, one record a
// second, and 120 becomes 60.
void StreamRoom::SetRecordsPerSecond(float rate) {
    recordsPerSecond_ = std::clamp(rate, 1.0f, 60.0f);
}

// Builds the object locally first and asks the room afterwards, so the caller gets a usable stream
// at once with objectId_ still 0. Returns null outside a room, or when the template cannot be
// built or has no stream.
StreamComponent* StreamRoom::Instantiate(std::string_view templateName,
                                         const engine::Vector3& position,
                                         const engine::Quaternion& rotation) {
    engine::rooms::RoomClient* c = client();
    if (!c) {
        engine::Log::Info("stream: no " + std::string(templateName) + " outside a room");
        return nullptr;
    }
    engine::SceneObject* object = engine_.scenes().Instantiate(templateName, position, rotation);
    if (!object) return nullptr;
    auto* stream = object->GetComponent<StreamComponent>();
    if (!stream) {
        engine::Log::Error("stream: template " + std::string(templateName) + " has no stream");
        engine_.DestroyImmediate(object);
        return nullptr;
    }
    // A stream outlives the scene it was made in: the room goes on across scene loads.
    object->SetPersistent(true);
    // Set before the room answers so that the stream already counts as ours, and what it sends
    // meanwhile is queued by Send.
    stream->room_ = this;
    stream->owner_ = c->room()->you;
    if (stream->wantMessage) stream->guid_ = c->nickname();
    engine::rooms::ObjectPose pose;
    pose.position = {position.x, position.y, position.z};
    pose.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    const std::uint64_t request = c->CreateObject(std::string(templateName), pose);
    // Created and the failure branch of Heard find the stream again by this request number.
    pending_[request].stream = stream;
    engine::Log::Info("stream: made " + std::string(templateName) + " here, asking the room");
    return stream;
}

// An instance with an id is removed from the room and then locally through Gone without waiting
// for the notice; if that notice arrives later, Gone finds no entry and does nothing.
void StreamRoom::Destroy(StreamComponent* instance) {
    if (!instance || instance->room_ != this) return;
    if (!instance->IsMine()) {
        engine::Log::Info("stream: " + instance->guid_ + " is not ours to destroy");
        return;
    }
    if (instance->objectId_ != 0) {
        const std::uint64_t id = instance->objectId_;
        if (engine::rooms::RoomClient* c = client()) c->DestroyObject(id);
        return Gone(id);
    }
    // Not in the room yet: the room's answer is destroyed when it comes.
    Forget(*instance);
    engine_.Destroy(&instance->gameObject());
}

// Drops every reference to the stream without destroying its object. The pending entry itself
// stays with a null stream, which is how Created knows to destroy the instance once the room has
// made it.
void StreamRoom::Forget(StreamComponent& stream) {
    if (stream.objectId_ != 0) {
        auto it = streams_.find(stream.objectId_);
        // The pointer is compared too, so an entry that now belongs to another stream under the
        // same id is left in place.
        if (it != streams_.end() && it->second == &stream) streams_.erase(it);
    }
    for (auto& [request, p] : pending_)
        if (p.stream == &stream) p.stream = nullptr;
    stream.room_ = nullptr;
    stream.owner_ = 0;
}

void StreamRoom::Heard(const RoomNotification& n) {
    switch (n.kind) {
        case RoomNotice::ObjectCreated:
            return Created(n);
        case RoomNotice::ObjectDestroyed:
            return Gone(n.object);
        case RoomNotice::OwnershipChanged:
            return OwnerChanged(n);
        case RoomNotice::ObjectMessage:
            return Message(n);
        case RoomNotice::StreamRecord:
            return Record(n);
        case RoomNotice::RequestFailed: {
            // Grants and creations fail through the same notice, so the request number is looked
            // up among the grants first and then among the pending creations.
            if (auto grant = grants_.find(n.request); grant != grants_.end()) {
                // The room kept the instance ours (the requester left meanwhile).
                if (StreamComponent* stream = FindStream(grant->second)) {
                    // Takes back the ownership that Grant gave away in advance.
                    stream->owner_ = localActor();
                    engine::Log::Warning("stream: the room refused to hand " + Id(grant->second) +
                                         " over: " + n.detail);
                }
                grants_.erase(grant);
                return;
            }
            auto it = pending_.find(n.request);
            if (it == pending_.end()) return;
            engine::Log::Warning("stream: the room refused an instance: " + n.detail);
            // With no owner the stream stops counting as ours, and the calls queued for it are
            // discarded with the entry.
            if (it->second.stream) it->second.stream->owner_ = 0;
            pending_.erase(it);
            return;
        }
        case RoomNotice::LeftRoom:
        case RoomNotice::Disconnected:
            return GoneAll();
        default:
            return;
    }
}

// Handles two cases: the answer to our own request, which binds the waiting stream to its id, and
// an instance made by another peer, for which a local replica is built.
void StreamRoom::Created(const RoomNotification& n) {
    engine::rooms::RoomClient* c = client();
    if (!c) return;
    if (auto it = pending_.find(n.request); n.request != 0 && it != pending_.end()) {
        PendingCreate made = std::move(it->second);
        pending_.erase(it);
        // The stream was given up before the answer came, so the instance the room has just made
        // is removed again.
        if (!made.stream) {
            c->DestroyObject(n.object);
            return;
        }
        StreamComponent& stream = *made.stream;
        stream.objectId_ = n.object;
        stream.owner_ = n.actor;
        streams_[n.object] = &stream;
        engine::Log::Info("stream: " + n.name + " " + Id(n.object) + " (" + stream.guid_ +
                          ") is in the room");
        // Queued calls leave in the order they were made, and before Start can send anything of
        // its own.
        for (const Outgoing& out : made.sends) Emit(n.object, out);
        return Start(stream);
    }
    // Other kinds of object are not ours to build, and an id already held must not get a second
    // replica.
    if (!IsStreamTemplate(n.name) || streams_.count(n.object)) return;
    if (n.actor == c->room()->you) {
        // Made here, but not through Instantiate: whoever made it keeps it.
        engine::Log::Info("stream: " + n.name + " " + Id(n.object) + " made here by another");
        return;
    }
    engine::Vector3 position;
    engine::Quaternion rotation;
    if (auto o = c->room()->objects.find(n.object); o != c->room()->objects.end()) {
        const auto& p = o->second.pose;
        position = {static_cast<float>(p.position[0]), static_cast<float>(p.position[1]),
                    static_cast<float>(p.position[2])};
        rotation = {static_cast<float>(p.rotation[0]), static_cast<float>(p.rotation[1]),
                    static_cast<float>(p.rotation[2]), static_cast<float>(p.rotation[3])};
        // Checked after narrowing to float; a single bad component resets both position and
        // rotation to their defaults.
        if (!engine::IsFinite(position) || !engine::IsFinite(rotation))
            position = {}, rotation = {};
    }
    engine::SceneObject* object = engine_.scenes().Instantiate(n.name, position, rotation);
    auto* stream = object ? object->GetComponent<StreamComponent>() : nullptr;
    if (!stream) {
        if (object) engine_.DestroyImmediate(object);
        engine::Log::Error("stream: cannot build " + n.name + " " + Id(n.object));
        return;
    }
    object->SetPersistent(true);
    stream->room_ = this;
    stream->objectId_ = n.object;
    stream->owner_ = n.actor;
    streams_[n.object] = stream;
    engine::Log::Info("stream: built " + n.name + " " + Id(n.object) + " of " +
                      NicknameOf(n.actor) + " (actor " + Id(n.actor) + ")");
    Start(*stream);
}

// Runs once per stream, after the id and owner are set, since both branches rely on them. A peer's
// avatar is handed to the receiver, while an NPC replica asks its owner for the character id.
void StreamRoom::Start(StreamComponent& stream) {
    if (stream.started_) return;
    stream.started_ = true;
    if (stream.wantMessage) {
        stream.guid_ = NicknameOf(stream.owner_);
        if (stream.IsMine()) return;
        IStreamReceiver* receiver = IStreamReceiver::Current();
        if (!receiver) {
            engine::Log::Info("stream: no receiver builds " + stream.guid_);
            return;
        }
        receiver->AvatarStarted(stream);
        engine::rooms::RoomClient* c = client();
        // room_ is tested again because the receiver ran in between and may have let the stream
        // go. Only the master sends its progress.
        if (!c || !c->isMaster() || !stream.room_) return;
        if (const std::optional<int> progress = receiver->ProgressForGuests())
            stream.SetGlobalProgress(*progress);
        return;
    }
    if (!stream.IsMine()) Send(stream, StreamCall::SetGUIDAsk, {}, To::Owner);
}

// The entry leaves streams_ before any callback runs, so code called from here can no longer find
// the stream by its id. Unknown ids are ignored, which makes a repeated notice harmless.
void StreamRoom::Gone(std::uint64_t objectId) {
    auto it = streams_.find(objectId);
    if (it == streams_.end()) return;
    StreamComponent& stream = *it->second;
    streams_.erase(it);
    // Read before owner_ is cleared, because the answer would be lost afterwards.
    const bool mine = stream.IsMine();
    stream.owner_ = 0;  // gone from the room: it sends nothing more
    stream.transfered_ = {};
    engine::Log::Info("stream: " + Id(objectId) + " (" + stream.guid_ + ") gone");
    if (stream.wantMessage) {
        IStreamReceiver* receiver = IStreamReceiver::Current();
        if (!mine && stream.guid_ != LocalSender().nickname && receiver)
            receiver->AvatarGone(stream.guid_);
    } else if (!stream.cashedOwnerID.empty()) {
        stream.OnDestroyed.Raise(stream.cashedOwnerID);
    }
    stream.room_ = nullptr;
    engine_.Destroy(&stream.gameObject());
}

void StreamRoom::GoneAll() {
    std::vector<std::uint64_t> ids;
    // The ids are copied first because Gone erases from streams_, which would invalidate the
    // loop's iterator.
    for (const auto& [id, stream] : streams_) ids.push_back(id);
    for (std::uint64_t id : ids) Gone(id);
    // Streams still waiting for an id are not in streams_, so they are destroyed here, without
    // telling the receiver.
    for (auto& [request, p] : pending_)
        if (p.stream) {
            p.stream->room_ = nullptr;
            p.stream->owner_ = 0;
            engine_.Destroy(&p.stream->gameObject());
        }
    pending_.clear();
}

void StreamRoom::OwnerChanged(const RoomNotification& n) {
    StreamComponent* stream = FindStream(n.object);
    if (!stream) return;
    if (stream->owner_ != n.actor || stream->previousOwner_ != n.sender) {
        stream->previousOwner_ = n.sender;
        stream->owner_ = n.actor;
    }
    engine::Log::Info("stream: " + Id(n.object) + " (" + stream->guid_ + ") now owned by " +
                      NicknameOf(n.actor) + " (actor " + Id(n.actor) + ")");
    // The action is moved out before it runs, so it runs once and may itself register a new
    // takeover without having it wiped.
    if (n.actor == localActor() && stream->transfered_) {
        engine::Action<> done = std::move(stream->transfered_);
        stream->transfered_ = {};
        done();
    }
}

void StreamRoom::Send(StreamComponent& stream, StreamCall call, const StreamCallArgs& args, To to,
                      std::uint64_t actor) {
    // Arguments are encoded now, so a queued call carries the values it had when it was made, not
    // those at the time the room answers.
    Outgoing out{to, actor, StreamMessageName(call), EncodeStreamArgs(call, args)};
    if (stream.objectId_ != 0) return Emit(stream.objectId_, out);
    for (auto& [request, p] : pending_) {
        if (p.stream != &stream) continue;
        // At 256 waiting calls the first is dropped to admit the new one. A stream with neither an
        // id nor a pending entry sends nothing.
        if (p.sends.size() >= kMaxWaitingSends) p.sends.erase(p.sends.begin());
        p.sends.push_back(std::move(out));
        return;
    }
}

void StreamRoom::Emit(std::uint64_t objectId, const Outgoing& out) {
    engine::rooms::RoomClient* c = client();
    if (!c) return;
    switch (out.to) {
        case To::Others:
            return c->SendToOthers(objectId, out.name, out.args);
        case To::Owner:
            return c->SendToOwner(objectId, out.name, out.args);
        case To::Actor:
            return c->SendToActor(objectId, out.actor, out.name, out.args);
    }
}

// The stream must have a room id. The owner changes here at once, so our records for it stop with
// the next pass; a refusal is undone in Heard.
void StreamRoom::Grant(StreamComponent& stream, std::uint64_t actor) {
    engine::rooms::RoomClient* c = client();
    if (!c || stream.objectId_ == 0) return;
    // Remembers which instance the request was for, so a refusal can be matched to it. A
    // successful grant does not remove its entry, hence the cap of 64 below.
    grants_[c->GrantObject(stream.objectId_, actor)] = stream.objectId_;
    if (grants_.size() > 64) grants_.erase(grants_.begin());
    // Ours no longer from here on: what arrives meanwhile is the new owner's to answer.
    stream.previousOwner_ = stream.owner_;
    stream.owner_ = actor;
    engine::Log::Info("stream: " + Id(stream.objectId_) + " (" + stream.guid_ + ") handed to " +
                      NicknameOf(actor) + " (actor " + Id(actor) + ")");
}

void StreamRoom::AfterLateUpdate() {
    engine::rooms::RoomClient* c = client();
    if (!c) return;
    const float now = engine_.time().unscaledTime;
    const float period = 1.0f / recordsPerSecond_;
    if (now < nextRecordAt_) return;
    // Adding to the due time rather than to now keeps the average rate despite uneven frames. At
    // 10 a second, due at 2.00 and reached at 2.03, the next is due at 2.10. Reached at 2.25, more
    // than a period late, it restarts at 2.35 instead of sending a burst to catch up.
    nextRecordAt_ = now - nextRecordAt_ > period ? now + period : nextRecordAt_ + period;
    std::vector<std::pair<engine::rooms::ObjectId, nlohmann::json>> records;
    // Covers owned streams the room has answered for; those still pending have no id to send
    // under.
    for (const auto& [id, stream] : streams_)
        if (stream->IsMine()) records.emplace_back(id, EncodeStreamRecord(stream->WriteRecord()));
    if (!records.empty()) c->SendStream(records);
}

}  // namespace tharnvale
