/*
 * Keeps what the camera was told instead of moving one: a follow or preview object, of which
 * setting one clears the other, a list of lock-on candidates and the rig flag. The state
 * operations do no camera work of their own; they go through Report, which completes the task
 * list.
 */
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

void CameraProccesor::SetTargetForFollow(engine::Transform* target, bool emptyLockList) {
    if (emptyLockList) potetialTargets_.clear();
    follow_ = target ? &target->gameObject() : nullptr;
    preview_ = nullptr;
}

void CameraProccesor::AddPotetialTarget(engine::Collider* lockCollider) {
    // Null and repeated colliders are ignored, so the count is one per body.
    if (lockCollider && !IsPotetialTarget(lockCollider))
        potetialTargets_.emplace_back(lockCollider);
}

void CameraProccesor::RemovePotetialTarget(engine::Collider* lockCollider) {
    // Entries whose collider has been destroyed go out in the same pass.
    std::erase_if(potetialTargets_, [lockCollider](const engine::Ref<engine::Collider>& c) {
        return !c || c.get() == lockCollider;
    });
}

bool CameraProccesor::IsPotetialTarget(const engine::Collider* lockCollider) const {
    // A dead entry is skipped before comparing, so a null argument never matches one.
    for (const engine::Ref<engine::Collider>& c : potetialTargets_)
        if (c && c.get() == lockCollider) return true;
    return false;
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
    // Stored before the ready action runs, so code started by that action already sees this name.
    // The action is empty until a list sets one.
    lastOperation_ = operation;
    if (const engine::Action<>& ready = ReadyAction()) ready();
}

ENGINE_COMPONENT(CameraProccesor);

}  // namespace tharnvale
