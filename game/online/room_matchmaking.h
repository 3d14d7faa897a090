#pragma once
// What the summon and invade panel reads of the room service manager and asks of it: the
// four flags it follows every frame and the five requests of its buttons. A run with a room
// server sets the live manager (RoomMatchmakingLive); without one a stand-in answers, whose
// flags a script sets (`room-flags NAME true|false`) and whose requests only log (a
// connection it is asked for stays in progress until a script says otherwise).

#include <string>
#include <string_view>

#include "engine/core/action.h"
#include "engine/core/math.h"

namespace tharnvale {

class IRoomMatchmaking {
public:
    virtual ~IRoomMatchmaking() = default;

    // Connected to the room service.
    virtual bool Connected() const = 0;
    // A room operation (connecting, creating, joining, leaving) is under way.
    virtual bool InProcess() const = 0;
    // In a room.
    virtual bool WeAreInGame() const = 0;
    // Searching a world to invade.
    virtual bool FindPlayers() const = 0;

    // Places a summon sign at that point (a room is made).
    virtual void CreateRoom(const engine::Vector3& at) = 0;
    virtual void CloseRoom() = 0;
    virtual void ConnectToServer() = 0;
    // Leaves the room and the service; `done` (may be empty) runs once it is left.
    virtual void Disconnect(engine::Action<> done) = 0;
    virtual void InvadeRandom() = 0;
    virtual void CancelFindInvade() = 0;

    // The one set, or the stand-in.
    static IRoomMatchmaking& Current();
    static void Set(IRoomMatchmaking* manager) { current_ = manager; }

private:
    static inline IRoomMatchmaking* current_ = nullptr;
};

// The stand-in's flags, as scripts and tests set them.
struct RoomFlags {
    bool Connected = false;
    bool FindPlayers = false;
};

class RoomMatchmakingStandIn final : public IRoomMatchmaking {
public:
    // WeAreInGame and inProcces are the room service manager's own flags, which the world
    // objects read too.
    bool Connected() const override { return flags.Connected; }
    bool InProcess() const override;
    bool WeAreInGame() const override;
    bool FindPlayers() const override { return flags.FindPlayers; }

    void CreateRoom(const engine::Vector3& at) override;
    void CloseRoom() override;
    void ConnectToServer() override;
    void Disconnect(engine::Action<> done) override;
    void InvadeRandom() override;
    void CancelFindInvade() override;

    // False for a name that is no flag: Connected, inProcces, WeAreInGame, FindPlayers.
    bool SetFlag(std::string_view name, bool value);

    RoomFlags flags;

    static RoomMatchmakingStandIn& Instance();
};

// The room service manager itself, reached afresh on every call (the manager is a scene
// component; this forwarder is not).
class RoomMatchmakingLive final : public IRoomMatchmaking {
public:
    bool Connected() const override;
    bool InProcess() const override;
    bool WeAreInGame() const override;
    bool FindPlayers() const override;

    void CreateRoom(const engine::Vector3& at) override;
    void CloseRoom() override;
    void ConnectToServer() override;
    void Disconnect(engine::Action<> done) override;
    void InvadeRandom() override;
    void CancelFindInvade() override;

    static RoomMatchmakingLive& Instance();
};

}  // namespace tharnvale
