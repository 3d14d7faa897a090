#include "game/camera_input/camera_proccesor.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

std::span<const CameraProccesor::Row> CameraProccesor::StateOperations() {
    static constexpr Row rows[] = {
        {"EnterGameState", &CameraProccesor::EnterGameState},
        {"LoginState", &CameraProccesor::LoginState},
        {"CharacterCreationState", &CameraProccesor::CharacterCreationState},
        {"LobbyState", &CameraProccesor::LobbyState},
        {"OpenWorldState", &CameraProccesor::OpenWorldState},
        {"NexusState", &CameraProccesor::NexusState},
        {"SingleArenaState", &CameraProccesor::SingleArenaState},
        {"ArenaOneXOneState", &CameraProccesor::ArenaOneXOneState},
        {"DisconnectState", &CameraProccesor::DisconnectState},
        {"Dispose", &CameraProccesor::Dispose},
    };
    return rows;
}

void CameraProccesor::SetRigActive(bool active) {
    rigActive_ = active;
}

void CameraProccesor::SetTargetForFollow(engine::Transform* target, bool) {
    follow_ = target ? &target->gameObject() : nullptr;
    preview_ = nullptr;
}

void CameraProccesor::SetPreview(engine::Transform* target) {
    preview_ = target ? &target->gameObject() : nullptr;
    follow_ = nullptr;
}

void CameraProccesor::Dispose() {
    follow_ = nullptr;
    preview_ = nullptr;
    Report("Dispose");
}

void CameraProccesor::Report(const char* operation) {
    lastOperation_ = operation;
    if (const engine::Action<>& ready = ReadyAction()) ready();
}

ENGINE_COMPONENT(CameraProccesor);

}  // namespace tharnvale
