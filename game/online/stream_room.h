#pragma once
// The streams of the room this game is in, over the engine's room connection: every
// networked instance of "syncCube" and "syncCubeMOB" here, made here or by a peer, with its
// StreamComponent.
//
// - Instantiate makes the scene object from its template, owned here, and asks the room for
//   it; until the room answers with the instance's id, what the owner sends waits and goes
//   out, in order, once the id is known. A peer's instance (also those already in a room
//   this game joins) gets its own scene object here. The room's removal of an instance (its
//   owner destroyed it or left) and this game's leaving the room destroy it here.
// - Start: an avatar stream carries its owner's nickname as its id and, when another
//   player's, is handed to the receiver to build; another peer's NPC stream asks its owner
//   for the NPC's id. Removal: another player's avatar goes to the receiver, an NPC
//   stream's subscribers hear the player it was had from (when one).
// - Records: every owned stream's values, all in one stream message, at recordsPerSecond.
// - Calls that arrive are decoded and checked against the room's stamp before anything is
//   applied: broadcasts and answers only from the instance's owner, "SyncEvent" and
//   "SetGlobalProgress" only from the master. A request that reaches a peer which no
//   longer owns the stream goes on to the owner with the original asker ("GetDefence" and
//   "CanBeUsedFromOther" are dropped instead); such a passed-on request counts only from
//   the instance's previous owner. What fails is dropped with a rate-limited warning.
//
// The engine's main thread only, like the connection it listens to.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/rooms/room_client.h"
#include "game/online/stream_calls.h"
#include "game/online/stream_drop_log.h"

namespace tharnvale {

class StreamComponent;

// The rate of stream records: ten a second, as the room's budget for a player allows.
inline constexpr float kDefaultStreamRecordsPerSecond = 10.0f;

class StreamRoom final : public engine::EngineSystem {
public:
    explicit StreamRoom(engine::Engine& engine);
    ~StreamRoom() override;

    // The system of the current engine; null when there is none or it was never made.
    static StreamRoom* Find();

    // Null outside a room, or when the template is unknown or carries no stream.
    StreamComponent* Instantiate(std::string_view templateName, const engine::Vector3& position,
                                 const engine::Quaternion& rotation);
    // Only an instance owned here: removed from the room (and so from every peer) and here.
    void Destroy(StreamComponent* instance);

    // Stream instances here, this game's own and its peers', the room has given ids to.
    std::size_t Count() const { return streams_.size(); }
    StreamComponent* FindStream(std::uint64_t objectId) const;
    // Another peer's NPC stream that carries that NPC's id, if one is here: a stream that
    // learned an id before its NPC existed here can be bound once the NPC is made.
    StreamComponent* NpcStreamOf(const std::string& characterId) const;
    const std::map<std::uint64_t, StreamComponent*>& streams() const { return streams_; }

    float recordsPerSecond() const { return recordsPerSecond_; }
    // Clamped to 1..60.
    void SetRecordsPerSecond(float rate);

    StreamDropLog& drops() { return drops_; }

    // For the streams themselves.
    engine::rooms::RoomClient* client() const;  // null outside a room
    std::uint64_t localActor() const;
    std::string NicknameOf(std::uint64_t actor) const;
    StreamSender LocalSender() const;
    enum class To { Others, Owner, Actor };
    void Send(StreamComponent& stream, StreamCall call, const StreamCallArgs& args, To to,
              std::uint64_t actor = 0);
    // Hands the instance to `actor` in the room (its owner only).
    void Grant(StreamComponent& stream, std::uint64_t actor);
    // The stream is going away on its own (its object destroyed): forget it.
    void Forget(StreamComponent& stream);

    int Priority() const override { return -90; }  // after the room's poll
    void AfterLateUpdate() override;

private:
    struct Outgoing {
        To to = To::Others;
        std::uint64_t actor = 0;
        std::string name;
        nlohmann::json args;
    };
    struct PendingCreate {
        StreamComponent* stream = nullptr;  // null once destroyed before the room answered
        std::vector<Outgoing> sends;
    };

    void Heard(const engine::rooms::RoomNotification& n);
    void Created(const engine::rooms::RoomNotification& n);
    void Start(StreamComponent& stream);
    void Gone(std::uint64_t objectId);
    void GoneAll();
    void OwnerChanged(const engine::rooms::RoomNotification& n);
    void Message(const engine::rooms::RoomNotification& n);
    void Record(const engine::rooms::RoomNotification& n);
    void Emit(std::uint64_t objectId, const Outgoing& out);
    void Drop(std::uint64_t sender, const std::string& what, const std::string& why);

    engine::Engine& engine_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::uint64_t, StreamComponent*> streams_;
    std::map<std::uint64_t, PendingCreate> pending_;  // by the creation's request
    std::map<std::uint64_t, std::uint64_t> grants_;   // object, by the grant's request
    float recordsPerSecond_ = kDefaultStreamRecordsPerSecond;
    float nextRecordAt_ = 0;
    StreamDropLog drops_;
};

}  // namespace tharnvale
