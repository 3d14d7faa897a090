/*
 * Gives the game static access to the networked instances held by the StreamRoom system, which
 * does the work behind these calls. Instantiate needs a current engine, while the other lookups
 * accept that no room system exists.
 */
#include "game/online/network_objects.h"

#include "engine/core/engine.h"
#include "game/online/stream_room.h"

namespace tharnvale {

void NetworkObjects::Keep(engine::Engine& engine) {
    engine.System<StreamRoom>();
}

StreamComponent* NetworkObjects::Instantiate(std::string_view templateName,
                                             const engine::Vector3& position,
                                             const engine::Quaternion& rotation) {
    return engine::Engine::Current().System<StreamRoom>().Instantiate(templateName, position,
                                                                      rotation);
}

void NetworkObjects::Destroy(StreamComponent* instance) {
    // Without a room system there is nothing to destroy, so the call does nothing.
    if (StreamRoom* room = StreamRoom::Find()) room->Destroy(instance);
}

std::size_t NetworkObjects::Count() {
    StreamRoom* room = StreamRoom::Find();
    return room ? room->Count() : 0;
}

}  // namespace tharnvale

namespace tharnvale {

StreamComponent* NetworkObjects::NpcStreamOf(const std::string& characterId) {
    StreamRoom* room = StreamRoom::Find();
    // Null means either no room system or no matching stream.
    return room ? room->NpcStreamOf(characterId) : nullptr;
}

}  // namespace tharnvale
