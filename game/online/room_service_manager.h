#pragma once
// The room service as the game's summon and invasion play. A player who wants company places
// a summon sign: a room is made whose name carries the sign's position and the summoner
// (room_names.h), and the player hosts it. Every other player in the lobby sees one sign per
// open room at the position its name gives; using one joins that room as an ally. An invader
// joins a random open room as an enemy. Entering a room runs the join routine below; leaving,
// disconnecting or changing the game state brings every character back to offline play.
//
// The manager is the scene component that hears the room connection's notifications (it
// keeps its object across scene loads while it lives). Its flags are class-wide: the summon
// panel, the NPCs and the world objects read them.
//
// Notifications:
//   Connected (signed in, in the lobby): Connected, not busy.
//   LobbyChanged: the listed signs go back to the pool, the cache becomes the lobby's open
//     and visible rooms, one sign per cached room whose name reads (others are skipped).
//   CreatedRoom (creator): not WeAreJoined, WeAreInGame, every listed sign Ignored.
//   JoinedRoom: countPlayers from the room, busy, not FindPlayers, "Syncronization ...",
//     WeAreJoined = not the master, signs Ignored, IsNet, the join routine starts.
//   PlayerEntered / PlayerLeft: countPlayers up / down.
//   LeftRoom: countPlayers 1, not busy, routines stopped, signs shown again from the cache,
//     the own sign back to the pool, IsJoined and IsNet cleared, HostProgress unknown, then
//     GameToOffline.
//   RequestFailed of this manager's create or join: "Connection Fail ...", not WeAreInGame,
//     not busy, the own sign back to the pool; of a random join: logged.
//   Disconnected: Connected, IsNet, IsJoined, FindPlayers, busy cleared; the signs hidden and
//     the pool emptied; a room game still running goes offline; the continuation of the last
//     Disconnect runs, once.
//   Others: logged.
//
// Join routine (per frame, on this component): wait the ping in whole seconds; the master
// shows its own sign, lets every NPC make its stream, makes its avatar stream and is done. A
// guest waits for a networked object it can bind, sets the join count to those present and
// waits for it to reach exactly zero; then lets the NPCs still without a stream make one,
// makes its avatar stream and waits for the host's progress (HostProgress >= -998); then
// IsJoined, the fogs from the host's progress, every prompt hidden, WeAreInGame, not busy.
// A guest that is not through within joinTimeoutSeconds gets "Connection Fail ..." and leaves
// the room.
//
// Invasion search: "Find World for Invade ..." for 3 s, a random join asked, 5 s wait; again
// until a request went out (the client was in the lobby), after which the search ends
// whether or not a room is found, FindPlayers staying set until a room is joined or the
// search is cancelled.
//
// Without a room connection (no --room-server, tests) Disconnect answers at once through the
// application's queue, as the service does when nothing is connected.
//
// Main thread only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/rooms/room_client.h"
#include "game/base/singleton.h"

namespace tharnvale {

class ISummonSign;
class StreamComponent;

class RoomServiceManager final : public Singleton<RoomServiceManager> {
public:
    // A random-invasion search is running.
    inline static bool FindPlayers = false;
    // The host's progress; kUnknownProgress until it arrives, any value from -998 up known.
    static constexpr int kUnknownProgress = -999;
    inline static int HostProgress = kUnknownProgress;
    // The host's beaten bosses. No room call carries them, so nothing fills this list: it
    // holds the placeholder 0 alone, and a guest's fog walls stand but for the one at 0.
    inline static std::vector<int> weKnowBossProgress{0};
    // In the lobby.
    inline static bool Connected = false;
    // In a room and synchronised.
    inline static bool WeAreInGame = false;
    // In a room as a guest.
    inline static bool WeAreJoined = false;
    // Busy: a connection, a room creation or join, or the join routine is under way.
    inline static bool inProcces = false;
    // The local player's side: true for a host and a guest who came through a sign, false
    // for an invader. Two players are allies exactly when their flags are equal.
    inline static bool Ally = false;
    // Players in the current room; 1 when playing alone.
    int countPlayers = 1;
    // How long a guest's join may take before it gives up (seconds).
    float joinTimeoutSeconds = 30.0f;

    static constexpr const char* kSyncText = "Syncronization ...";
    static constexpr const char* kJoinText = "Begin Invade ...";
    static constexpr const char* kFindText = "Find World for Invade ...";
    static constexpr const char* kFailText = "Connection Fail ...";

    // Busy; asks the database for a ticket of the main character and connects with it.
    static void ConnectToServer();
    // Leaves the room and the service; `disconnectact` (may be empty) runs once it is left.
    static void Disconnect(engine::Action<> disconnectact);
    static void SetSide(bool ally) { Ally = ally; }

    void CreateRoom(const engine::Vector3& position);
    void JoinRoom(const std::string& roomName);
    void InvadeRandom();
    void CancelFindInvade();
    void CloseRoom();
    // The avatar stream, made over the room and given to the main character.
    void InstSyncObject();
    float GetNetScale() const { return (countPlayers - 1) * 0.45f + 1.0f; }
    // The status pop-up's line when a remote player's character has been built.
    static std::string ArrivalText(const std::string& remoteName);
    void ShowArrival(const std::string& remoteName);

    bool IsConnected() const;
    bool IsMasterClient() const;
    // Networked template by name; null outside a room.
    StreamComponent* Instantiate(std::string_view templateName, const engine::Vector3& position,
                                 const engine::Quaternion& rotation);
    void Destroy(StreamComponent* instance);

    // One word for the flags: offline, connecting, lobby, joining, searching, synchronising,
    // room.
    std::string State() const;
    // The signs of the lobby's rooms, by room name, and the own sign; null when none.
    std::vector<ISummonSign*> ListedSigns() const;
    ISummonSign* OwnSign() const;
    size_t pooledSigns() const { return poolMarks.size(); }
    const std::map<std::string, engine::rooms::RoomSummary>& cachedRooms() const {
        return cachedRoomList;
    }
    bool joinRunning() const { return sync_.phase != SyncPhase::None; }
    bool searchRunning() const { return invade_.running; }

    // What the room connection reports, as its listener hands it.
    void OnNotification(const engine::rooms::RoomNotification& n);
    // The lobby's rooms, whole, to the cache and the signs.
    void OnRoomList(const std::map<std::string, engine::rooms::RoomSummary>& lobby);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    enum class SyncPhase { None, Ping, WaitObjects, Counting, WaitHost };
    struct Sync {
        SyncPhase phase = SyncPhase::None;
        double resumeAt = 0;
        double deadline = 0;
        int counted = 0;  // the bindable objects the join count holds
    };
    struct Invade {
        bool running = false;
        bool asked = false;
        bool accepted = false;
        double nextAt = 0;
    };

    static engine::rooms::RoomClient* Client();
    static double Now();
    void Status(const std::string& text, float seconds);
    ISummonSign* TakeSign();
    void ToPool(ISummonSign& sign);
    void HideListedSigns();
    void ShowCachedRooms();
    void ForgetOwnSign(bool destroy);
    void StartJoinRoutine();
    void StepJoinRoutine();
    void FinishMaster();
    void FinishGuest();
    void JoinFailed(const std::string& why);
    void StepInvade();
    void LeftRoom();
    void Disconnected();
    void GameToOffline();

    std::vector<engine::Ref<engine::Component>> poolMarks;
    std::map<std::string, engine::rooms::RoomSummary> cachedRoomList;
    std::map<std::string, engine::Ref<engine::Component>> roomListEntries;
    engine::Ref<engine::Component> nashaMarka;
    engine::Action<> disconnected;
    Sync sync_;
    Invade invade_;
    std::uint64_t createRequest_ = 0;
    std::uint64_t joinRequest_ = 0;
    int listener_ = 0;
};

}  // namespace tharnvale
