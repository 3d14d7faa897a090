#pragma once
// The room service's matchmaking manager as an offline room: this client is never in a room
// nor its master, and every request is logged and answered through the application's queue
// the way the service answers when no room exists. The rooms issue replaces it; until then
// callers can be written against the real calls and their answers.
//
// Answers: Disconnect runs its callback once through the queue (the service reports the
// disconnect at once when nothing is connected); Instantiate makes nothing and answers
// null, since a networked instance exists only in a room.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "game/base/singleton.h"

namespace tharnvale {

class StreamComponent;

class RoomServiceManager final : public Singleton<RoomServiceManager> {
public:
    // A room game is running.
    inline static bool WeAreInGame = false;
    // A room operation (create, join, leave) is under way.
    inline static bool inProcces = false;
    // This peer joined another player's room.
    inline static bool WeAreJoined = false;
    // The host's progress; kUnknownProgress until it arrives, any value from -998 up known.
    static constexpr int kUnknownProgress = -999;
    inline static int HostProgress = kUnknownProgress;
    // The host's beaten bosses. No room call carries them, so nothing fills this list: it
    // holds the placeholder 0 alone, and a guest's fog walls stand but for the one at 0.
    inline static std::vector<int> weKnowBossProgress{0};
    // The local player's side: true for a host and a guest who came through a sign, false
    // for an invader. Two players are allies exactly when their flags are equal.
    inline static bool Ally = false;
    // Players in the current room; 1 when playing alone.
    int countPlayers = 1;

    // Makes `disconnectact` the one disconnect callback, clears the room flags and runs the
    // callback through the application's queue.
    static void Disconnect(engine::Action<> disconnectact);

    bool IsConnected() const { return false; }
    bool IsMasterClient() const { return false; }
    // Networked template by name; offline there is none and the answer is null.
    StreamComponent* Instantiate(std::string_view templateName, const engine::Vector3& position,
                                 const engine::Quaternion& rotation);
    void Destroy(StreamComponent* instance);

    int loggedCalls() const { return loggedCalls_; }

private:
    void LogCall(std::string_view what);
    int loggedCalls_ = 0;
};

}  // namespace tharnvale
