// The black knight and the duellist.

#include "engine/core/time.h"
#include "game/ai/states/boss_states.h"

namespace tharnvale {

using engine::Time;

// --- the common part ---

bool AIState_Boss::Measure(float& d) {
    // Without a target d keeps the caller's value, so a caller must leave the frame on false, as
    // both Execute methods here do.
    const std::optional<float> measured = GetDistanceForTarget();
    if (!measured) {
        StandStill();
        return false;
    }
    d = *measured;
    return true;
}

void AIState_Boss::StandStill() {
    if (aiEntity.TargetLocked()) aiEntity.LockTarget(nullptr);
    aiEntity.SetMovementDeltas(0, 0);
}

// --- the black knight ---

void AIState_BossBlackKnight::LowerShield() {
    // A shield already down returns early, so closeRangeBlock restarts only on a real lowering.
    // While that countdown is above 0, CloseRangeStep raises the shield again on frames where no
    // strike starts.
    if (!aiEntity.ShieldRaised()) return;
    aiEntity.ExecuteBlock(false);
    closeRangeBlock = kCloseRangeBlock;
}

void AIState_BossBlackKnight::Execute() {
    const float step = Time::fixedDeltaTime();
    latest_Dash_Cooldwn += step;
    latest_Bash_Cooldwn += step;
    // The cooldown clocks have already grown by here, but timePrikola and closeRangeBlock stand
    // still while events are locked: the 2 s of block memory are 2 s of free frames.
    if (aiEntity.EventsLocked()) return;
    if (timePrikola > 0) timePrikola -= step;
    if (closeRangeBlock > 0) closeRangeBlock -= step;
    float d = 0;
    if (!Measure(d)) return;
    curDistance = d;
    if (d >= runMinDistTreshold) {
        // A charge facing the target.
        Movement(aiEntity.RunSpeed(), kFullTurn, kRunAhead, 0, /*closes=*/true);
        LowerShield();
        return;
    }
    // The clock starts at 5 and must exceed 5, so one physics step makes the first dash ready. The
    // default range 15 to 40 is squared, roughly 3.9 to 6.3 units.
    if (latest_Dash_Cooldwn > dashBase_Cooldwn && dashRange.Holds(d)) {
        LowerShield();
        latest_Dash_Cooldwn = 0;
        CastSealed(0);
        return;
    }
    CloseRangeStep(d);
}

void AIState_BossBlackKnight::CloseRangeStep(float d) {
    const float walk = aiEntity.WalkSpeed();
    if (d >= aiEntity._distanceAttack) {
        if (!aiEntity.ShieldRaised()) aiEntity.ExecuteBlock(true);
        ApproachFacing(walk);
        return;
    }
    // Set by the roll at the end of this method. This dash neither tests nor resets
    // latest_Dash_Cooldwn; timePrikola sets the wait before the next roll.
    if (prikonytsya) {
        // The dash that follows a roll back.
        LowerShield();
        CastSealed(0);
        prikonytsya = false;
        const float max = static_cast<float>(aiEntity.MaxHP());
        // Health 300 of 600 gives 0.5, which is not above 0.5, so the wait is 3 s; 301 gives 6 s.
        // A maximum of 0 skips the division and counts as no health.
        const float hp = max > 0 ? static_cast<float>(aiEntity.CurrentHP()) / max : 0;
        timePrikola = hp > 0.5f ? 6.0f : 3.0f;
        return;
    }
    if (latest_Bash_Cooldwn > bashBase_Cooldwn && bashRange.Holds(d)) {
        LowerShield();
        latest_Bash_Cooldwn = 0;
        CastSealed(1);
    }
    if (ShortDistanceLogic(/*ignoreSee=*/false, /*decreases=*/true)) return;
    if (closeRangeBlock > 0 && !aiEntity.ShieldRaised()) aiEntity.ExecuteBlock(true);
    if (!prikonytsya && timePrikola <= 0) {
        prikonytsya = true;
        // Lowered directly, not through LowerShield, so the roll does not restart closeRangeBlock.
        if (aiEntity.ShieldRaised()) aiEntity.ExecuteBlock(false);
        aiEntity.ExecuteRoll(-1, 0);
        return;
    }
    ApproachFacing(walk);
}

// --- the duellist ---

AIState_BossFaith::AIState_BossFaith(AINavigator& agent, AIBrainHost& npc)
    : AIState_Boss(agent, npc), lastSign(RandomSide()) {}

void AIState_BossFaith::SwapWeapon(bool bow) {
    // A refused swap leaves _bow as it was, so Execute asks again on later frames until the
    // penalty has run out.
    if (penalty > 0) return;
    _bow = bow;
    penalty = kSwapPenalty;
    if (bow)
        aiEntity.TakeWeapon(bowid, kBowState);
    else
        aiEntity.TakeWeapon(rapiraID, kRapierState);
}

void AIState_BossFaith::Execute() {
    const float step = Time::fixedDeltaTime();
    latest_Dash_Cooldwn += step;
    latest_Bash_Cooldwn += step;
    timerEvade -= Time::deltaTime();
    penalty -= Time::deltaTime();
    if (aiEntity.EventsLocked()) return;
    float d = 0;
    if (!Measure(d)) return;
    curDistance = d;
    if (d >= runMinDistTreshold) {
        if (!_bow) SwapWeapon(true);
        if (!ShortDistanceLogic(/*ignoreSee=*/false, /*decreases=*/true)) return;
        // It advances while it shoots.
        ApproachFacing(aiEntity.WalkSpeed());
        return;
    }
    if (_bow) SwapWeapon(false);
    if (latest_Dash_Cooldwn > dashBase_Cooldwn && dashRange.Holds(d)) {
        latest_Dash_Cooldwn = 0;
        CastSealed(0);
        return;
    }
    CloseRangeStep(d);
}

void AIState_BossFaith::CloseRangeStep(float d) {
    const float walk = aiEntity.WalkSpeed();
    if (d < aiEntity._distanceAttack) {
        if (latest_Bash_Cooldwn > bashBase_Cooldwn && bashRange.Holds(d)) {
            latest_Bash_Cooldwn = 0;
            CastSealed(1);
        }
        // timerEvade starts at 0 and also falls outside attack distance and during actions, so a
        // roll can be due on the first close frame.
        if (timerEvade < 0) {
            timerEvade = afterDodgeTimer;
            const float side = aiEntity.random().Fraction() > 0.49f ? -1.0f : 1.0f;
            aiEntity.ExecuteRoll(aiEntity.hitCounter > 0 ? 1.0f : -1.0f, side);
        }
        // A started strike arms the timed retreat, but the far branch below tests hitCounter
        // first: the retreat runs, and its 2 s count down, only once hitCounter is no longer above
        // 0.
        if (ShortDistanceLogic(/*ignoreSee=*/false, /*decreases=*/true)) {
            timerWalkBack = 2;
            lastSign = RandomSide();
            movingBack = true;
            aiEntity.ExecuteBlock(false);
        } else {
            BackOff(walk);
        }
        return;
    }
    if (aiEntity.hitCounter > 0) {
        Charge(aiEntity.RunSpeed());
    } else if (movingBack) {
        BackOff(walk);
        timerWalkBack -= Time::fixedDeltaTime();
        movingBack = timerWalkBack > 0;
    } else {
        Strafe(walk, lastSign);
    }
}

}  // namespace tharnvale
