/*
 * Message and Record look up the stream by the notification's object id, test who sent it against
 * the owner the stream holds, and decode the payload. What passes ends in the stream's Received or
 * ReadRecord. A request for a stream owned elsewhere may go out once more to that owner, and
 * refusals end in Drop, which writes to the room's drop log.
 */
#include "game/online/stream_room.h"

// What peers send the streams here: calls and records, checked against the room's stamp
// before anything reaches a stream.

#include "engine/core/log.h"
#include "game/online/stream_component.h"
#include "game/online/stream_wire.h"

namespace tharnvale {
namespace {

std::string Id(std::uint64_t object) {
    return std::to_string(object);
}

}  // namespace

// The actor number is part of the shown name, so two players with the same nickname stay apart in
// the warnings.
void StreamRoom::Drop(std::uint64_t sender, const std::string& what, const std::string& why) {
    drops_.Drop(sender, NicknameOf(sender) + " (actor " + Id(sender) + ")", what, why);
}

void StreamRoom::Message(const engine::rooms::RoomNotification& n) {
    StreamComponent* stream = FindStream(n.object);
    engine::rooms::RoomClient* c = client();
    if (!stream || !c) return;  // another kind of object's message, or one already gone
    std::string error;
    std::optional<DecodedStreamCall> decoded = DecodeStreamCall(n.name, n.data, &error);
    const std::string on = " on " + Id(n.object) + " (" + stream->guid_ + ")";
    // The name comes from the peer and can be of any length, so only its first 16 bytes go into
    // the warning.
    if (!decoded) return Drop(n.sender, "call '" + n.name.substr(0, 16) + "'" + on, error);
    const StreamCall call = decoded->call;
    const std::string what = std::string(StreamCallName(call)) + on;
    std::uint64_t asker = n.sender;
    if (decoded->passedOnFor != 0) {
        // This looks at the peer that delivered the message, so it must run before asker is
        // replaced. Example: actor 5 passes on a request of actor 3; n.sender is 5 and must be the
        // previous owner, and every later check is about 3.
        if (n.sender != stream->previousOwner_)
            return Drop(n.sender, what, "passed on by a player that did not own the stream");
        asker = decoded->passedOnFor;
    }
    StreamSender sender;
    sender.actor = asker;
    sender.nickname = NicknameOf(asker);
    sender.isMaster = asker == c->room()->master;
    sender.ownsStream = asker == stream->owner_;
    if ((call == StreamCall::SyncEvent || call == StreamCall::SetGlobalProgress) &&
        !sender.isMaster)
        return Drop(asker, what, "only the master sends it");
    // Broadcasts and answers: only the owner's count, with one exception for a takeover just
    // granted.
    if (StreamCallDirection(call) != StreamDirection::ToOwner) {
        // A granted takeover is answered after the grant, so it reaches the new owner (us)
        // from the one that granted it.
        const bool handedHere = call == StreamCall::AnswerTransfer &&
                                decoded->args.flag.value_or(false) && stream->IsMine() &&
                                asker == stream->previousOwner_;
        if (!handedHere) {
            if (!sender.ownsStream) return Drop(asker, what, "only the stream's owner sends it");
            // The asker owns the stream and so do we, so this is our own call come back; applying
            // it would run it twice.
            if (stream->IsMine()) {
                engine::Log::Info("stream: " + what + " reached its owner: ignored");
                return;
            }
        }
        return stream->Received(call, decoded->args, sender);
    }
    if (!stream->IsMine()) {
        if (call == StreamCall::GetDefence || call == StreamCall::CanBeUsedFromOther) {
            engine::Log::Info("stream: " + what + " reached a peer that no longer owns it");
            return;
        }
        // A request is passed on once at most. Otherwise two peers that disagree about the owner
        // could send it back and forth.
        if (decoded->passedOnFor != 0)
            return Drop(asker, what, "passed on to a peer that does not own it either");
        // n.data is still the plain argument list here, as wrapped requests have returned above; a
        // second wrapper would be refused when decoded.
        c->SendToOwner(n.object, n.name, PassedOnArgs(asker, n.data));
        engine::Log::Info("stream: passed " + what + " from " + sender.nickname +
                          " on to its owner");
        return;
    }
    stream->Received(call, decoded->args, sender);
}

// The owner test comes before decoding, so a record from anyone else is refused without reading
// its contents.
void StreamRoom::Record(const engine::rooms::RoomNotification& n) {
    StreamComponent* stream = FindStream(n.object);
    if (!stream) return;
    if (n.sender != stream->owner_)
        return Drop(n.sender, "record of " + Id(n.object), "only the stream's owner sends it");
    if (stream->IsMine()) return;
    std::string error;
    std::optional<StreamRecord> record = DecodeStreamRecord(n.data, &error);
    if (!record) return Drop(n.sender, "record of " + Id(n.object), error);
    stream->ReadRecord(*record);
}

}  // namespace tharnvale
