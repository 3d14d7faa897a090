#pragma once
// The camera, reduced to what the settings routine, the game states and the world entry
// call: the rig and its follow, preview and lock-on states come with the camera subsystem.
// Until then the rig is this manager's own object: it is switched on and off, placed by the
// world entry, and it remembers what it was told to follow or preview, so the states can
// be seen to reach it.
//
// As an executor of the state task lists every operation reports ready within the call,
// the one-against-one arena's included (its real operation must report too, or that
// state's logic pass never completes).

#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/base/singleton.h"
#include "game/base/state_task_executor.h"

namespace tharnvale {

class CameraProccesor final : public Singleton<CameraProccesor>,
                              public StateTaskExecutor<CameraProccesor> {
public:
    static std::span<const Row> StateOperations();

    void ReApplyConfig() { ++reapplied_; }
    int reappliedCount() const { return reapplied_; }

    // The rig: on while the camera runs its states.
    void SetRigActive(bool active);
    void Disable() { SetRigActive(false); }
    bool rigActive() const { return rigActive_; }
    engine::Transform& CameraTransform() { return transform(); }

    // Follow `target`; `emptyLockList` drops the lock-on candidates.
    void SetTargetForFollow(engine::Transform* target, bool emptyLockList);
    // Show the model at `target` (the creation and lobby screens).
    void SetPreview(engine::Transform* target);
    engine::Transform* followTarget() const { return follow_ ? &follow_->transform() : nullptr; }
    engine::Transform* previewTarget() const { return preview_ ? &preview_->transform() : nullptr; }
    // Lock-on candidates: the lock colliders the lock-on may pick. The lock-on adds them as
    // bodies come into view; a character that dies or leaves takes its own out.
    void AddPotetialTarget(engine::Collider* lockCollider);
    void RemovePotetialTarget(engine::Collider* lockCollider);
    bool IsPotetialTarget(const engine::Collider* lockCollider) const;
    size_t potetialTargetCount() const { return potetialTargets_.size(); }
    // The last state operation run, for checks.
    const std::string& lastOperation() const { return lastOperation_; }

    void EnterGameState() { Report("EnterGameState"); }
    void LoginState() { Report("LoginState"); }
    void CharacterCreationState() { Report("CharacterCreationState"); }
    void LobbyState() { Report("LobbyState"); }
    void OpenWorldState() { Report("OpenWorldState"); }
    void NexusState() { Report("NexusState"); }
    void SingleArenaState() { Report("SingleArenaState"); }
    void ArenaOneXOneState() { Report("ArenaOneXOneState"); }
    void DisconnectState() { Report("DisconnectState"); }
    void Dispose();

private:
    void Report(const char* operation);

    int reapplied_ = 0;
    bool rigActive_ = false;
    engine::Ref<engine::SceneObject> follow_;
    engine::Ref<engine::SceneObject> preview_;
    std::string lastOperation_;
    std::vector<engine::Ref<engine::Collider>> potetialTargets_;
};

}  // namespace tharnvale
