/*
 * Steers an NPC that is not fighting, either along its patrol route or back to its spawn point.
 * Activate prepares the navigation agent and drops any target lock; Execute then sets the walking
 * axes and speed each frame and tests the squared distance to the goal. The patrol draws its
 * points from a queue that is refilled in the opposite order when it runs out, while the walk home
 * latches a flag on arrival.
 */
#include "game/ai/states/peaceful_states.h"

namespace tharnvale {

void AIState_Patrol::FillQueue() {
    // forward_ true means the reversed order. A fresh route starts with false and so runs from the
    // first point to the last.
    if (forward_)
        queuePoints_.assign(patrolPoints_.rbegin(), patrolPoints_.rend());
    else
        queuePoints_.assign(patrolPoints_.begin(), patrolPoints_.end());
}

void AIState_Patrol::NextPoint() {
    if (queuePoints_.empty()) {
        forward_ = !forward_;
        FillQueue();
    }
    // A route without points leaves the NPC heading where it stands.
    if (queuePoints_.empty()) return;
    // The point leaves the queue here, so latestPoint_ is what lets Activate resume the same
    // destination after an interruption.
    latestPoint_ = queuePoints_.front();
    queuePoints_.pop_front();
    agent.SetDestination(latestPoint_);
}

void AIState_Patrol::Activate() {
    if (queuePoints_.empty()) {
        forward_ = false;
        patrolPoints_ = aiEntity.patrolPoints;
        // Gives a route without points a destination: the place where the NPC stands.
        if (engine::Transform* body = aiEntity.BrainBody()) latestPoint_ = body->position();
        // Filled before NextPoint, which on an empty queue would flip forward_ and begin at the
        // far end.
        FillQueue();
        NextPoint();
    }
    if (aiEntity.TargetLocked()) aiEntity.LockTarget(nullptr);
    agent.Activate();
    agent.SetSpeed(aiEntity.WalkSpeed());
    agent.SetAngularSpeed(360);
    if (engine::Transform* body = aiEntity.BrainBody()) agent.SetNextPosition(body->position());
    agent.SetDestination(latestPoint_);
}

void AIState_Patrol::Execute() {
    if (aiEntity.EventsLocked()) {
        aiEntity.SetAxesDirect(0, 0);
        return;
    }
    aiEntity.SetAxesDirect(0.5f, 0);
    agent.SetSpeed(LaggedSpeed(aiEntity.WalkSpeed()));
    LookNavigator();
    engine::Transform* body = aiEntity.BrainBody();
    if (body && (latestPoint_ - body->position()).sqrMagnitude() < kArrival) NextPoint();
}

bool AIState_GetBack::AtHome() const {
    engine::Transform* body = aiEntity.BrainBody();
    // A missing body counts as home, so the NPC stands still instead of walking. The limit 9 is 3
    // units squared.
    return !body || (aiEntity._spawnPoint - body->position()).sqrMagnitude() < kHome;
}

void AIState_GetBack::Activate() {
    stay_ = idle_ = AtHome();
    agent.SetIsStopped(stay_);
    if (aiEntity.TargetLocked()) aiEntity.LockTarget(nullptr);
    agent.SetSpeed(aiEntity.WalkSpeed());
    agent.SetAngularSpeed(360);
    if (engine::Transform* body = aiEntity.BrainBody()) agent.SetNextPosition(body->position());
    if (!stay_) agent.SetDestination(aiEntity._spawnPoint);
}

void AIState_GetBack::Execute() {
    // Once set, stay_ is not tested again until the next Activate: an NPC pushed away from home
    // does not walk back by itself.
    if (!stay_) {
        stay_ = AtHome();
        aiEntity.SetAxesDirect(0.5f, 0);
        agent.SetSpeed(LaggedSpeed(aiEntity.WalkSpeed()));
        LookNavigator();
        // Arriving stops in the same frame: the stay branch below runs at once.
    }
    if (stay_) {
        aiEntity.SetAxesDirect(0, 0);
        // idle_ is false only after a walk, so the agent is stopped once, not every frame.
        if (!idle_) {
            idle_ = true;
            agent.SetIsStopped(true);
        }
    }
}

}  // namespace tharnvale
