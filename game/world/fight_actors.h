#pragma once
// Who a boss fight and a gate's cut-scene move: the player's character, the boss, the camera
// and the music. The game's own implementation (world_fight_actors.cpp) works on the entity
// manager's characters, the camera rig and the audio manager; tests install a recorder.
// The boss is held by its character id, so one that has gone (streamed out, a restart)
// reads as none and every call on it does nothing.

#include <string>

#include "engine/core/action.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace tharnvale {

class IFightActors {
public:
    virtual ~IFightActors() = default;

    // --- the player's character; each does nothing without one ---
    virtual void PlayerDodge(bool on) = 0;
    // Movement deltas (0, 0) and input ignored (true), or input back (false).
    virtual void PlayerFreeze(bool frozen) = 0;
    virtual void PlayerPlace(const engine::Vector3& position, const engine::Vector3& euler) = 0;
    virtual void PlayerInBossFight(bool on) = 0;
    // The world event to the room's other peers (the character sends only as the master).
    virtual void PlayerSyncEvent(int globalIndex, const std::string& v) = 0;

    // --- the boss ---
    // Whether a boss of that template key can be made.
    virtual bool BossTemplateExists(const std::string& key) const = 0;
    // Creates (or takes) the boss key + "boss", risen at once, `defeated` on its Defeated,
    // its brain off; its id, or empty when it could not be made.
    virtual std::string MakeBoss(const std::string& key, const engine::Vector3& position,
                                 const engine::Vector3& euler, engine::Action<> defeated) = 0;
    virtual void BossPlace(const std::string& id, const engine::Vector3& position,
                           const engine::Vector3& euler) = 0;
    virtual void BossBrain(const std::string& id, bool on) = 0;
    virtual void BossShowBar(const std::string& id) = 0;
    // The boss's behaviour drops its target.
    virtual void BossCancel(const std::string& id) = 0;
    // Takes `defeated` off the boss's Defeated, if it still lives.
    virtual void BossForget(const std::string& id, engine::Action<> defeated) = 0;
    // The boss's replication component sends its ready (in a room).
    virtual void BossSendReady(const std::string& id, int globalIndex) = 0;

    // --- camera and music ---
    virtual void CameraToRig() = 0;
    // The main camera under `anchor`, at its position and rotation.
    virtual void CameraToAnchor(engine::Transform& anchor) = 0;
    virtual void PlayMusic(const std::string& key) = 0;
    virtual void StopMusic() = 0;
};

class FightActors {
public:
    // The installed actors, or the game's own.
    static IFightActors& Current();
    static void Set(IFightActors* actors) { current_ = actors; }

private:
    static inline IFightActors* current_ = nullptr;
};

}  // namespace tharnvale
