#pragma once
// The room's networked instances of the stream templates: "syncCube" (a player's avatar
// stream) and "syncCubeMOB" (an NPC's stream). An instance made here is owned here; the room
// makes the same instance, with its stream, on every other peer, and removes them all when
// it is destroyed or its owner leaves. Main thread only.

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace tharnvale {

class StreamComponent;

inline constexpr std::string_view kAvatarStreamTemplate = "syncCube";
inline constexpr std::string_view kNpcStreamTemplate = "syncCubeMOB";

class NetworkObjects {
public:
    // A new instance owned here; null outside a room.
    static StreamComponent* Instantiate(std::string_view templateName,
                                        const engine::Vector3& position,
                                        const engine::Quaternion& rotation);
    // Destroys an instance owned here on every peer; nothing for another peer's.
    static void Destroy(StreamComponent* instance);
    // Another peer's NPC stream carrying that NPC's id (null when none): for an NPC made
    // here after its stream arrived, so that it binds to the stream that waits for it.
    static StreamComponent* NpcStreamOf(const std::string& characterId);
};

}  // namespace tharnvale
