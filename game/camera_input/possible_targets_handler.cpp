/*
 * Keeps the list of lock-on candidates current from collider reports, and picks and checks the
 * target of a lock. GetPossibleNearestTarget and GetNearestTarget both store their pick in
 * nearestTarget_, which CheckValidate then tests step by step. Removing a candidate that is the
 * target only empties nearestTarget_; the cancel action follows from the next CheckValidate, which
 * finds no target.
 */
#include "game/camera_input/possible_targets_handler.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace tharnvale {

void PossibleTargetsHandler::OnEnter(engine::Collider& collider) {
    engine::SceneObject& object = collider.attachedObject();
    if (!object.activeInHierarchy()) return;
    // Entries already present are not looked for: an object with two colliders gets two entries,
    // and each exit report takes out one.
    possibleTargets.push_back({object, collider});
}

void PossibleTargetsHandler::OnExit(engine::Collider& collider) {
    engine::SceneObject* object = &collider.attachedObject();
    if (nearestTarget_ == object) nearestTarget_.reset();
    RemoveFirst(object);
}

void PossibleTargetsHandler::RemovePotetialTarget(engine::SceneObject* target) {
    if (!target) return;
    const bool listed = std::any_of(possibleTargets.begin(), possibleTargets.end(),
                                    [&](const Candidate& c) { return c.object.get() == target; });
    // An unlisted object leaves nearestTarget_ alone, so a target kept by ForgetCandidates is not
    // dropped here.
    if (!listed) return;
    if (nearestTarget_ == target) nearestTarget_.reset();
    RemoveFirst(target);
}

void PossibleTargetsHandler::RemoveFirst(const engine::SceneObject* object) {
    auto it = std::find_if(possibleTargets.begin(), possibleTargets.end(),
                           [&](const Candidate& c) { return c.object.get() == object; });
    if (it != possibleTargets.end()) possibleTargets.erase(it);
}

void PossibleTargetsHandler::Prune() {
    auto gone = [](const Candidate& c) {
        const engine::Collider* collider = c.collider.get();
        return !c.object || !collider || !collider->isActiveAndEnabled();
    };
    // Must run before the erase below, which takes away the entries that nearestTarget_ is
    // compared with.
    for (const Candidate& c : possibleTargets)
        if (gone(c) && nearestTarget_ && nearestTarget_ == c.object.get()) nearestTarget_.reset();
    std::erase_if(possibleTargets, gone);
}

std::vector<engine::SceneObject*> PossibleTargetsHandler::candidates() const {
    std::vector<engine::SceneObject*> out;
    for (const Candidate& c : possibleTargets)
        if (engine::SceneObject* o = c.object.get()) out.push_back(o);
    return out;
}

bool PossibleTargetsHandler::CheckWallBetween(const engine::SceneObject& object) const {
    const engine::SceneObject* rig = cameraTransform.get();
    // Without a rig everything counts as hidden, so the gate lets no candidate pass and
    // CheckValidate does not refill the allowance.
    if (!rig) return true;
    return engine::Physics::Linecast(rig->transform().position(), object.transform().position(),
                                     collisionByteMask, engine::QueryTriggerInteraction::Ignore);
}

engine::SceneObject* PossibleTargetsHandler::GetPossibleNearestTarget() {
    // The old pick is dropped first, so a search that finds nothing leaves no target. The scan
    // follows list order, which is order of entry until GetNearestTarget has sorted the list.
    nearestTarget_.reset();
    for (const Candidate& c : possibleTargets) {
        engine::SceneObject* o = c.object.get();
        if (o && o->activeInHierarchy() && !CheckWallBetween(*o)) {
            nearestTarget_ = o;
            break;
        }
    }
    return nearestTarget_.get();
}

engine::SceneObject* PossibleTargetsHandler::GetNearestTarget() {
    // Entries whose object is gone must leave first, because distance() below dereferences the
    // object without a check.
    std::erase_if(possibleTargets, [](const Candidate& c) { return !c.object; });
    if (possibleTargets.empty()) {
        cancelTarget.Raise();
        return nullptr;
    }
    const engine::SceneObject* rig = cameraTransform.get();
    const engine::Vector3 from = rig ? rig->transform().position() : engine::Vector3::zero();
    // Squared distances sort in the same order as distances (3 and 4 give 9 and 16) without a
    // square root. With no rig they are measured from the world origin.
    auto distance = [&](const Candidate& c) {
        return (c.object->transform().position() - from).sqrMagnitude();
    };
    std::stable_sort(
        possibleTargets.begin(), possibleTargets.end(),
        [&](const Candidate& a, const Candidate& b) { return distance(a) < distance(b); });
    nearestTarget_ = possibleTargets.front().object;
    return nearestTarget_.get();
}

bool PossibleTargetsHandler::CheckValidate() {
    engine::SceneObject* target = nearestTarget_.get();
    if (target && target->activeInHierarchy() && !CheckWallBetween(*target)) {
        timerValidaterRejecting = kHiddenAllowance;
        return true;
    }
    // A hidden target makes the check return false from the first step, but the cancel action
    // waits until the allowance is below 0: with steps of 0.02 s, about 250 of them after the last
    // refill.
    timerValidaterRejecting -= engine::Time::fixedDeltaTime();
    if (!target || !target->activeInHierarchy() || timerValidaterRejecting < 0.0f)
        cancelTarget.Raise();
    return false;
}

void PossibleTargetsHandler::Clear() {
    // Raised before the list is emptied, so listeners can still read the candidates and the
    // target.
    cancelTarget.Raise();
    possibleTargets.clear();
}

}  // namespace tharnvale
