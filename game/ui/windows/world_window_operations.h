#pragma once
// What the shrine, travel, loading and summon windows ask of the player's character, the
// world entry, the player operations and the sound. The game's own answers these (the
// default); tests set a fake.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "game/data/model/teleport_point.h"

namespace tharnvale {

// Whether the player's character can take a shrine's choice now.
enum class PlayerReadiness { NoCharacter, Dead, Falling, Ready };

class IWorldWindowOperations {
public:
    virtual ~IWorldWindowOperations() = default;

    virtual PlayerReadiness PlayerState() const = 0;
    // The character takes no damage from now until the next world loads.
    virtual void RaiseDodge() = 0;
    virtual engine::Vector3 PlayerPosition() const = 0;
    // The teleport to the point of that key (the first point when none has it), which
    // stores it as the last and a known check point and reloads the world.
    virtual void Teleport(int key) = 0;
    virtual bool HasTeleportPoint(int key) const = 0;
    virtual void RecordCheckPoint(int key) = 0;
    // The player plays in a room.
    virtual bool InRoom() const = 0;
    virtual void PlayOneShot(std::string_view sound) = 0;
    // Uniform in [0, count); 0 for a count below 1.
    virtual int RandomIndex(int count) = 0;
    // The known check points as travel destinations, with empty places.
    virtual std::vector<std::optional<TeleportPointData>> KnownPoints() const = 0;

    // The one set, or the game's own.
    static IWorldWindowOperations& Current();
    static void Set(IWorldWindowOperations* operations) { current_ = operations; }

private:
    static inline IWorldWindowOperations* current_ = nullptr;
};

}  // namespace tharnvale
