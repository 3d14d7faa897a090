#pragma once
// The room's networked instances of the stream templates: "syncCube" (a player's avatar
// stream) and "syncCubeMOB" (an NPC's stream). An instance made here is owned here; the room
// makes the same instance, with its stream, on every other peer, and removes them all when
// it is destroyed or its owner leaves (StreamRoom keeps them). Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
class Engine;
}

namespace tharnvale {

class StreamComponent;

inline constexpr std::string_view kAvatarStreamTemplate = "syncCube";
inline constexpr std::string_view kNpcStreamTemplate = "syncCubeMOB";

class NetworkObjects {
public:
    // Starts keeping the engine's room instances: from then on every peer's instance is
    // built here. The game does it at start-up, before it connects.
    static void Keep(engine::Engine& engine);
    // A new instance owned here; null outside a room.
    static StreamComponent* Instantiate(std::string_view templateName,
                                        const engine::Vector3& position,
                                        const engine::Quaternion& rotation);
    // Destroys an instance owned here on every peer; nothing for another peer's.
    static void Destroy(StreamComponent* instance);
    // Stream instances here that the room knows (this game's own and its peers').
    static std::size_t Count();
    // Another peer's NPC stream carrying that NPC's id (null when none): for an NPC made
    // here after its stream arrived, so that it binds to the stream that waits for it.
    static StreamComponent* NpcStreamOf(const std::string& characterId);
};

}  // namespace tharnvale
