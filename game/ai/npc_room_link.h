#pragma once
// What an NPC asks of the room to share itself: whether this peer is connected, whether a
// stream is this peer's, a new NPC stream of its own and the removal of one, the owner's
// state or a takeover asked through another peer's stream, the transfer of a stream's
// ownership to this peer, the guest's join count, the stream of an id that arrived before
// its NPC was made here, which of two streams of one NPC the room keeps, and a wait. The game asks
// the room itself; a test installs a room of its own making (Install), since outside a room no
// stream is ever this peer's.
//
// Main thread only.

#include <string>

#include "engine/core/action.h"

namespace tharnvale {

class StreamComponent;

class NpcRoomLink {
public:
    virtual ~NpcRoomLink() = default;

    virtual bool Connected() const;
    virtual bool Owned(const StreamComponent& stream) const;
    // A new "syncCubeMOB" at the origin, owned here; null outside a room.
    virtual StreamComponent* CreateStream();
    // Removes an instance owned here from every peer.
    virtual void DestroyStream(StreamComponent& stream);
    // Asks the stream's owner for the NPC's state (answered as NET_SetAndApplyHP).
    virtual void AskState(StreamComponent& stream);
    // Asks the stream's owner to hand the NPC over (answered as TransferResult).
    virtual void AskTakeover(StreamComponent& stream);
    // Asks the room to make `stream` this peer's; `done` runs once the room reports it.
    virtual void TransferToMe(StreamComponent& stream, engine::Action<> done);
    // One networked object of the guest's join has settled.
    virtual void CountReady();
    // A live NPC stream that carries `characterId`; null when none.
    virtual StreamComponent* StreamFor(const std::string& characterId);
    // Of two streams carrying one NPC (two peers took it on at once), whether the room keeps
    // `a` over `b`: the stream of the player who joined the room first (the order in which
    // the room passes on its master), of one player the older instance. Every peer sees the
    // same numbers, so every peer keeps the same one.
    virtual bool Precedes(const StreamComponent& a, const StreamComponent& b) const;
    // Runs `then` once, `seconds` of real time from now.
    virtual void After(float seconds, engine::Action<> then);

    // How long a peer waits for the heir the hate list names to offer its new stream before
    // taking the NPC on itself (the heir may have left too, or read another list).
    inline static float heirWaitSeconds = 5.0f;

    // The one in use: the installed one, else the room's.
    static NpcRoomLink& Current();
    // Null puts the room's back.
    static void Install(NpcRoomLink* link) { installed_ = link; }

private:
    inline static NpcRoomLink* installed_ = nullptr;
};

}  // namespace tharnvale
