#include "game/online/room_service_manager.h"

#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/online/network_objects.h"

namespace tharnvale {

void RoomServiceManager::Disconnect(engine::Action<> disconnectact) {
    WeAreInGame = false;
    WeAreJoined = false;
    inProcces = false;
    HostProgress = kUnknownProgress;
    Current().LogCall("Disconnect");
    if (disconnectact) IApplication::Current().DeferredInvoke(std::move(disconnectact));
}

StreamComponent* RoomServiceManager::Instantiate(std::string_view templateName,
                                                 const engine::Vector3& position,
                                                 const engine::Quaternion& rotation) {
    LogCall("Instantiate " + std::string(templateName));
    return NetworkObjects::Instantiate(templateName, position, rotation);
}

void RoomServiceManager::Destroy(StreamComponent* instance) {
    LogCall("Destroy");
    NetworkObjects::Destroy(instance);
}

void RoomServiceManager::LogCall(std::string_view what) {
    ++loggedCalls_;
    engine::Log::Info("RoomServiceManager (offline): " + std::string(what));
}

}  // namespace tharnvale
