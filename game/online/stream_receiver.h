#pragma once
// Where a stream hands what arrives for its character. Streams are below the characters,
// the NPCs and the world, so the code above installs the one receiver that applies calls to
// them (as the application interface of game/base is installed); until one is installed a
// call that arrives is logged and dropped.
//
// Every method runs on the main thread, during the room connection's per-frame poll or the
// stream's own start and destruction.

#include <optional>
#include <string>

#include "game/online/stream_calls.h"

namespace tharnvale {

class StreamComponent;

class IStreamReceiver {
public:
    virtual ~IStreamReceiver() = default;

    // A call that decoded and passed the stream's own checks (numbering, counts, types,
    // finite numbers, who may send it). The receiver applies it to the character of
    // stream.cashedGUID (or the target id the call names) and makes the checks only it can
    // make (ids registered, sides, reach, tables).
    virtual void Apply(StreamComponent& stream, StreamCall call, const StreamCallArgs& args,
                       const StreamSender& sender) = 0;

    // Another player's avatar stream started here: build that player's character.
    virtual void AvatarStarted(StreamComponent& stream) = 0;
    // Another player's avatar stream went away (the player left the room).
    virtual void AvatarGone(const std::string& characterId) = 0;
    // An NPC stream learned the id of its NPC on a peer that does not own it.
    virtual void NpcStreamBound(StreamComponent& stream, const std::string& characterId) = 0;
    // The master's progress, which it gives every guest whose avatar stream starts here
    // (the guest's join waits for it); none when the receiver cannot tell.
    virtual std::optional<int> ProgressForGuests() { return std::nullopt; }

    static IStreamReceiver* Current() { return current_; }
    // Null uninstalls.
    static void Install(IStreamReceiver* receiver) { current_ = receiver; }

private:
    inline static IStreamReceiver* current_ = nullptr;
};

}  // namespace tharnvale
