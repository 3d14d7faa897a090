#pragma once
// The lock-on candidates: objects whose colliders entered the camera's wedge, in order of
// entry (one object may be listed more than once), and the rules of a lock on one of them.
//
// A lock request passes when at least one listed candidate is active and in sight (no
// level geometry on layers 17 or 19 between the rig and it); the lock then goes to the
// nearest candidate, in sight or not. While locked, each physics step a target in sight
// refills a 5 s allowance; a hidden one spends it, and the lock is cancelled once it runs
// out, or at once when the target is gone or inactive.
//
// Candidates are held, not owned. A collider that leaves the physics world without an exit
// report (switched off, its object deactivated or pooled, destroyed) is struck from the
// list at the next step (Prune), so no lock reaches outside the wedge.

#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace tharnvale {

class PossibleTargetsHandler {
public:
    static constexpr int collisionByteMask = 0xa0000;
    static constexpr float kHiddenAllowance = 5.0f;

    explicit PossibleTargetsHandler(engine::SceneObject* rig) : cameraTransform(rig) {}

    // The cancel action; adding combines it with the ones held.
    void AddCancelTarget(const engine::Action<>& cancel) { cancelTarget.Subscribe(cancel); }
    void ClearCancelTarget() { cancelTarget.Clear(); }

    void OnEnter(engine::Collider& collider);
    void OnExit(engine::Collider& collider);
    void RemovePotetialTarget(engine::SceneObject* target);
    void Prune();
    // Empties the list and keeps the lock's target (the wedge left the world silently).
    void ForgetCandidates() { possibleTargets.clear(); }

    // The gate: the first listed candidate that is active and in sight, or null.
    engine::SceneObject* GetPossibleNearestTarget();
    // Sorts the list by distance from the rig and gives the nearest, or null.
    engine::SceneObject* GetNearestTarget();
    bool CheckValidate();
    bool CheckWallBetween(const engine::SceneObject& object) const;

    // Raises the cancel action, then empties the list.
    void Clear();
    void Destroy() { cancelTarget.Clear(); }
    int GetCountPossibleTarget() const { return static_cast<int>(possibleTargets.size()); }

    engine::SceneObject* nearestTarget() const { return nearestTarget_.get(); }
    std::vector<engine::SceneObject*> candidates() const;
    float timerValidaterRejecting = 0.0f;

private:
    struct Candidate {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<engine::Collider> collider;
    };
    void RemoveFirst(const engine::SceneObject* object);

    engine::Ref<engine::SceneObject> cameraTransform;
    engine::Event<> cancelTarget;
    engine::Ref<engine::SceneObject> nearestTarget_;
    std::vector<Candidate> possibleTargets;
};

}  // namespace tharnvale
