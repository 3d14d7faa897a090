// The first boss's three stages.

#include "engine/core/time.h"
#include "game/ai/states/boss_states.h"

namespace tharnvale {

AIState_BossF_Stage::AIState_BossF_Stage(AINavigator& agent, AIBrainHost& npc)
    : AIState_Boss(agent, npc), lastSign(RandomSide()) {}

void AIState_BossF_Stage::OpenStage() {
    // Without a target there is no one to open on; the boss stands.
    if (!target()) {
        StandStill();
        return;
    }
    CastSealed(Opening());
}

// Each normal strike starts a pause, during which the boss circles to the lastSign side and checks
// neither distance nor strike. After it the order matters: BeforeStrike may take the frame for
// itself, and only then does the distance decide between closing in and striking.
void AIState_BossF_Stage::Execute() {
    if (aiEntity.EventsLocked()) return;
    engine::Transform* t = target();
    if (!t) {
        StandStill();
        return;
    }
    if (penetrationTime > 0) {
        penetrationTime -= engine::Time::deltaTime();
        aiEntity.SetAxesDirect(0, lastSign);
        if (FollowsInPause()) agent.SetDestination(t->position());
        return;
    }
    if (!BeforeStrike()) return;
    float d = 0;
    if (!Measure(d)) return;
    if (d >= aiEntity._distanceAttack) {
        CloseDistance(d);
        return;
    }
    // Range leaves out its upper bound, so attack 0 or 1 is drawn.
    aiEntity.ExecuteAttackNumber(aiEntity.random().Range(0, 2));
    penetrationTime = aiEntity._timeRestoreHitCounter;
}

void AIState_BossF_FirstStage::Activate() {
    if (engine::Transform* t = target(); t && !aiEntity.TargetLocked()) aiEntity.LockTarget(t);
    OpenStage();
}

void AIState_BossF_FirstStage::CloseDistance(float) {
    Approach(aiEntity.WalkSpeed(), kFirstStageTurn);
}

void AIState_BossF_DashingStage::CloseDistance(float d) {
    // The exact values 15 and 45 fall to the long approach.
    if (d < shortDastDist)
        Approach(aiEntity.WalkSpeed(), kDashingStageTurn);
    else if (BossRange{shortDastDist, longDashDist}.Holds(d))
        CastSealed(1);
    else if (BossRange{longDashDist, maxLongDashDist}.Holds(d))
        CastSealed(0);
    else
        Charge(FarSpeed(), kDashingStageTurn);
}

// While oneShotAbil is unset, the first frame with the target in reach plays attack 3 in place of
// the normal strike; returning false ends Execute there, so no pause is started.
bool AIState_BossF_SecondStage::BeforeStrike() {
    if (oneShotAbil || !CheckDistanceForAttack()) return true;
    aiEntity.ExecuteAttackNumber(3);
    oneShotAbil = true;
    return false;
}

}  // namespace tharnvale
