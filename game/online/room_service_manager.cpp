#include "game/online/room_service_manager.h"

#include "engine/core/log.h"
#include "game/base/application.h"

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
                                                 const engine::Vector3&,
                                                 const engine::Quaternion&) {
    LogCall("Instantiate " + std::string(templateName));
    return nullptr;
}

void RoomServiceManager::Destroy(StreamComponent*) {
    LogCall("Destroy");
}

void RoomServiceManager::LogCall(std::string_view what) {
    ++loggedCalls_;
    engine::Log::Info("RoomServiceManager (offline): " + std::string(what));
}

}  // namespace tharnvale
