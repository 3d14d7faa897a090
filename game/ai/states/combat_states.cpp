/*
 * Picks one action a frame for each kind of ordinary fighter from the squared distance to its
 * target. Every Execute passes the give-up distance G_ to CombatStart, ends the frame if that
 * returns false, and otherwise compares the measured d with the attack distance. Farther out the
 * fighters run, walk or circle; nearer they try ShortDistanceLogic or a spell, and its result or
 * hitCounter decides between striking, retreating and sidestepping. Timers advanced before
 * CombatStart also run on frames it refuses, while those advanced after it wait.
 */
#include "game/ai/states/combat_states.h"

#include "engine/core/time.h"

namespace tharnvale {

using engine::Time;

// --- the pause fighters ---

AIState_PauseFighter::AIState_PauseFighter(AINavigator& agent, AIBrainHost& npc)
    : AIstate(agent, npc), G_(npc.GiveUpDistance()) {}

void AIState_PauseFighter::CloseRangeStep() {
    // Both callers come here only in attack distance and after CombatStart, so the pause does not
    // shrink on other frames.
    if (pause_ > 0) pause_ -= Time::deltaTime();
    const float walk = aiEntity.WalkSpeed();
    if (pause_ <= 0) ApproachFacing(walk);
    if (ShortDistanceLogic(/*ignoreSee=*/false, /*decreases=*/true))
        pause_ = kPauseAfterStrike;
    else
        ApproachFacing(walk);
}

void AIState_MeleeSimpleCombator::Execute() {
    float d = 0;
    if (!CombatStart(G_, d)) return;
    // Tested first, so striking wins even if the attack distance exceeds G_ / 3. With G_ 900 and
    // attack distance 9 it strikes below 9, walks from 9 to 300 and runs above 300.
    if (d < aiEntity._distanceAttack)
        CloseRangeStep();
    else if (d > G_ / 3)
        Charge(aiEntity.RunSpeed());
    else
        Approach(aiEntity.WalkSpeed());
}

void AIState_CombaterBerserk::Execute() {
    float d = 0;
    if (!CombatStart(G_, d)) return;
    const float AD = aiEntity._distanceAttack;
    // The running limit hangs on the attack distance, not on G_: with 10 it runs above 13, walks
    // from 10 to 13 and strikes below 10.
    if (d > AD * 1.3f)
        Charge(aiEntity.RunSpeed());
    else if (d >= AD)
        Approach(aiEntity.WalkSpeed());
    else
        CloseRangeStep();
}

// --- the defender ---

AIState_Defender::AIState_Defender(AINavigator& agent, AIBrainHost& npc)
    : AIstate(agent, npc), G_(npc.GiveUpDistance()), side_(RandomSide()) {}

// The shield is up on every fighting frame except one where a strike starts. side_ is drawn once
// at construction, so a defender circles the same way for as long as the state lives.
void AIState_Defender::Execute() {
    float d = 0;
    if (!CombatStart(G_, d)) return;
    const float walk = aiEntity.WalkSpeed();
    if (d >= aiEntity._distanceAttack) {
        aiEntity.ExecuteBlock(true);
        Approach(walk);
        return;
    }
    if (ShortDistanceLogic(/*ignoreSee=*/false, /*decreases=*/true)) {
        aiEntity.ExecuteBlock(false);
        return;
    }
    aiEntity.ExecuteBlock(true);
    Strafe(walk, side_);
}

// --- the shield fighters ---

AIState_Elite_Knight::AIState_Elite_Knight(AINavigator& agent, AIBrainHost& npc)
    : AIstate(agent, npc), G_(npc.GiveUpDistance()), lastSign_(RandomSide()) {}

void AIState_Elite_Knight::Execute() {
    float d = 0;
    if (!CombatStart(G_, d)) return;
    const float walk = aiEntity.WalkSpeed();
    if (d < aiEntity._distanceAttack && aiEntity.hitCounter > 0) {
        if (ShortDistanceLogic(/*ignoreSee=*/false, /*decreases=*/true)) {
            // Each strike arms the retreat afresh, but it waits: while hitCounter is above 0 this
            // branch or the charge below takes the frame. Once the budget is spent, movingBack_
            // runs for 2 s and then gives way to circling on the side drawn here.
            timerWalkBack_ = kWalkBackSeconds;
            lastSign_ = RandomSide();
            movingBack_ = true;
            aiEntity.ExecuteBlock(false);
        } else {
            aiEntity.ExecuteBlock(true);
            BackOff(walk);
        }
        return;
    }
    aiEntity.ExecuteBlock(true);
    // With budget left, this point is reached only outside attack distance, so charging closes the
    // gap.
    if (aiEntity.hitCounter > 0) {
        Charge(aiEntity.RunSpeed());
    } else if (movingBack_) {
        BackOff(walk);
        timerWalkBack_ -= Time::fixedDeltaTime();
        movingBack_ = timerWalkBack_ > 0;
    } else {
        Strafe(walk, lastSign_);
    }
}

AIState_Leric::AIState_Leric(AINavigator& agent, AIBrainHost& npc)
    : AIState_Elite_Knight(agent, npc) {
    // Set on the NPC at construction, before the state is ever activated; nothing in this class
    // clears it.
    npc.SecondLife = true;
}

// --- the archer ---

AIState_Ranger::AIState_Ranger(AINavigator& agent, AIBrainHost& npc)
    : AIstate(agent, npc), G_(npc.GiveUpDistance()), N_(npc._distanceAttack + kNearMargin) {}

void AIState_Ranger::Execute() {
    float d = 0;
    if (!CombatStart(G_, d)) return;
    const float AD = aiEntity._distanceAttack;
    if (d >= N_) {
        Charge(aiEntity.RunSpeed(), kChargeTurn);
    } else if (d >= AD) {
        Approach(aiEntity.WalkSpeed());
    } else if (!ShortDistanceLogic(/*ignoreSee=*/true, /*decreases=*/true)) {
        // With attack distance 144 it backs off only for 132 < d < 138 and stands still elsewhere,
        // so the retreat stops by itself at 138.
        if (AD - 12 < d && d < AD - 6)
            BackOff(aiEntity.WalkSpeed());
        else
            aiEntity.SetAxesDirect(0, 0);
    }
}

// --- the evader ---

AIState_RogueEvader::AIState_RogueEvader(AINavigator& agent, AIBrainHost& npc)
    : AIstate(agent, npc), G_(npc.GiveUpDistance()) {}

void AIState_RogueEvader::Execute() {
    // Runs before CombatStart, so the wait also passes during actions and the run in. It starts at
    // 0, which lets the first frame in attack distance roll.
    timerEvade_ -= Time::deltaTime();
    float d = 0;
    if (!CombatStart(G_, d)) return;
    if (d >= aiEntity._distanceAttack) {
        Charge(aiEntity.RunSpeed());
        return;
    }
    if (timerEvade_ < 0) {
        timerEvade_ = kAfterDodge;
        const float side = aiEntity.random().Fraction() > 0.49f ? -1.0f : 1.0f;
        aiEntity.ExecuteRoll(aiEntity.hitCounter > 0 ? 1.0f : -1.0f, side);
    }
    if (aiEntity.hitCounter > 0)
        ShortDistanceLogic(/*ignoreSee=*/true, /*decreases=*/false);
    else
        // A diagonal step facing the target.
        Movement(aiEntity.WalkSpeed(), kFullTurn, kWalkAhead, kSideStep, /*closes=*/true);
}

// --- the mage ---

AIState_MageSorc::AIState_MageSorc(AINavigator& agent, AIBrainHost& npc)
    : AIstate(agent, npc), G_(npc.GiveUpDistance()) {}

void AIState_MageSorc::Execute() {
    // The clocks start at 0, so a new mage waits out each cooldown before its first cast; the 3.4
    // s spell can be ready first.
    for (float& c : clocks_) c += Time::fixedDeltaTime();
    float d = 0;
    if (!CombatStart(G_, d)) return;
    const float AD = aiEntity._distanceAttack;
    if (d > AD * 1.3f) {
        Charge(aiEntity.RunSpeed());
        return;
    }
    if (d >= AD) {
        Approach(aiEntity.WalkSpeed());
        return;
    }
    // Table order is priority: at d = 40 with all clocks ready, spell 11 goes before 7. At exactly
    // 15 no range holds. The bound 3 must match both kSpells and clocks_.
    for (int i = 0; i < 3; ++i) {
        const Spell& s = kSpells[i];
        if (clocks_[i] > s.cooldown && s.minRange < d && d < s.maxRange) {
            CastSpell(s.id, /*ignoreSee=*/true);
            clocks_[i] = 0;
            return;
        }
    }
}

}  // namespace tharnvale
