#include "game/online/network_objects.h"

#include <string>

#include "engine/core/log.h"

namespace tharnvale {

// Outside a room there is nothing to instantiate over.
StreamComponent* NetworkObjects::Instantiate(std::string_view templateName, const engine::Vector3&,
                                             const engine::Quaternion&) {
    engine::Log::Info("NetworkObjects (offline): Instantiate " + std::string(templateName));
    return nullptr;
}

void NetworkObjects::Destroy(StreamComponent*) {
    engine::Log::Info("NetworkObjects (offline): Destroy");
}

StreamComponent* NetworkObjects::NpcStreamOf(const std::string&) {
    return nullptr;
}

}  // namespace tharnvale
