#pragma once
// What the room service manager asks of the game above it. The manager sits below the
// player's progress, the characters, the world and the screens, so the code above installs
// one implementation of these hooks at start-up (as it installs the stream receiver); until
// it does (unit tests, tools) every hook keeps its default body: no player, no characters,
// nothing to bind, no screens.
//
// The summon sign is a world object; the manager handles it as an ISummonSign made by
// MakeSign and owned by its scene object (destroyed with it, or by a scene load).
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/rooms/room_client.h"

namespace engine {
class Component;
}

namespace tharnvale {

class StreamComponent;

class ISummonSign {
public:
    virtual ~ISummonSign() = default;
    virtual void Place(const engine::Vector3& position) = 0;
    // Active (its prompt shown to a player who walks in, unless Ignored).
    virtual void Enable() = 0;
    // Prompt hidden, inactive.
    virtual void Disabled() = 0;
    // Prompt hidden and the sign destroyed.
    virtual void ClearCurrent() = 0;
    virtual void SetIgnored(bool ignored) = 0;
    virtual void SetRoom(const std::string& roomName, const std::string& summoner) = 0;
    virtual const std::string& roomName() const = 0;
    virtual engine::Component& AsComponent() = 0;
};

class IRoomGameHooks {
public:
    virtual ~IRoomGameHooks() = default;

    // --- the player ---
    virtual std::string MainCharacterGUID() const { return {}; }
    virtual std::string CurrentCharacterName() const { return {}; }
    // The played character's look and equipment as its stored record holds them (the
    // appearance string, and one item string or "-1" per equipment slot); none without a
    // played character, or one with no look.
    struct CharacterLook {
        std::string appearance;
        std::vector<std::string> equiped;
    };
    virtual std::optional<CharacterLook> MainCharacterLook() const { return std::nullopt; }
    // Where the main character stands; none without one.
    virtual std::optional<engine::Vector3> MainCharacterPosition() const { return std::nullopt; }
    // The player's progress flags: in a room, and a guest whose join finished.
    virtual void SetIsNet(bool) {}
    virtual void SetIsJoined(bool) {}
    virtual bool IsNet() const { return false; }

    // --- the characters ---
    // Every NPC makes and owns its stream (the master's join).
    virtual void PrepareAllSync() {}
    // Every NPC still without a stream or a pending takeover makes its own (a guest's join).
    virtual void SetAllSyncWhatWeWantedLocaly() {}
    virtual void PrepareAllOffline() {}
    virtual void DoForOffline() {}
    virtual void SetStreamComponentForMainCharacter(StreamComponent&) {}
    // A networked object of another peer that this peer can bind (a player's avatar, the
    // stream of an NPC that exists here); only these count in a guest's join.
    virtual bool CanBind(const engine::rooms::RoomObject&) const { return false; }
    // The guest's join count: set to the bindable objects present, each counts itself down
    // once it is ready; Synced when it is exactly zero.
    virtual void Net_ObjectsSyncedCount(int) {}
    // More objects to wait for: ones that reached the room after the count was set.
    virtual void Net_ObjectsSyncedAdd(int) {}
    virtual bool Net_ObjectsSynced() const { return true; }

    // --- the world and the screens ---
    virtual void PrepareFogs() {}
    virtual void HideAllPrompts() {}
    // The status pop-up for that long.
    virtual void ShowStatus(const std::string&, float) {}
    // A new sign from its template, hidden; null when the template cannot be built.
    virtual ISummonSign* MakeSign() { return nullptr; }

    static IRoomGameHooks& Current();
    // Null uninstalls.
    static void Install(IRoomGameHooks* hooks) { current_ = hooks; }

private:
    inline static IRoomGameHooks* current_ = nullptr;
};

}  // namespace tharnvale
