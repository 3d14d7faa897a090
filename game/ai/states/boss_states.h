#pragma once
// The states of the three bosses: the black knight, the duellist who fights with bow and
// rapier, and the first boss's three stages. None gives up its target; without one (none
// yet, or gone) a boss stands still. Specials are the NPC's special attacks: 0 the dash,
// 1 the bash (the first boss opens its stages with 0, 2 and 3).
//
// Ranges hold strictly between their ends (squared distances); a cooldown clock is ready
// once it exceeds its cooldown. The cooldown clocks grow by the physics step once a frame,
// even while an action runs; the duellist's evade and swap timers and the first boss's
// pause run on frame time.

#include <cstdint>

#include "game/ai/states/ai_state.h"

namespace tharnvale {

// Squared distance range, both ends excluded.
struct BossRange {
    float min, max;
    bool Holds(float d) const { return min < d && d < max; }
};

// The common part of the bosses: the target's squared distance, or standing still without
// a target.
class AIState_Boss : public AIstate {
public:
    using AIstate::AIstate;
    const char* Label() const override { return "boss"; }

protected:
    // False (and the boss stands still) without a target.
    bool Measure(float& d);
    void StandStill();
};

class AIState_BossBlackKnight : public AIState_Boss {
public:
    static constexpr float kCloseRangeBlock = 2;
    float dashBase_Cooldwn = 5;
    float bashBase_Cooldwn = 6;
    float closeRangeBlock = 0;
    float runMinDistTreshold = 100;
    BossRange dashRange{15, 40};
    BossRange bashRange{2, 5};
    float latest_Dash_Cooldwn = 5;
    float latest_Bash_Cooldwn = 6;
    float curDistance = 0;
    bool prikonytsya = false;
    float timePrikola = 0;

    using AIState_Boss::AIState_Boss;
    void Execute() override;

private:
    void CloseRangeStep(float d);
    // Lowers a raised shield and keeps the block in mind for a while.
    void LowerShield();
};

class AIState_BossFaith : public AIState_Boss {
public:
    static constexpr float kSwapPenalty = 1;
    static constexpr int kBowState = 10;
    static constexpr int kRapierState = 0;
    float dashBase_Cooldwn = 6;
    float bashBase_Cooldwn = 3;
    float runMinDistTreshold = 100;
    BossRange dashRange{15, 20};
    BossRange bashRange{2, 5};
    float latest_Dash_Cooldwn = 6;
    float latest_Bash_Cooldwn = 3;
    float lastSign;
    float curDistance = 0;
    float timerEvade = 0;
    float afterDodgeTimer = 2.48f;
    bool movingBack = false;
    float timerWalkBack = 2;
    std::uint32_t bowid = 22;
    std::uint32_t rapiraID = 78596;
    bool _bow = false;
    float penalty = 0;

    AIState_BossFaith(AINavigator& agent, AIBrainHost& npc);
    void Execute() override;
    // Takes the bow or the rapier unless a swap is still locked out.
    void SwapWeapon(bool bow);

private:
    void CloseRangeStep(float d);
};

// A stage of the first boss: opened by a special, then strikes attack 0 or 1 in attack
// distance with a sidestepping pause of the combo refill time between strikes.
class AIState_BossF_Stage : public AIState_Boss {
public:
    float lastSign;
    float penetrationTime = 0;

    AIState_BossF_Stage(AINavigator& agent, AIBrainHost& npc);
    void Execute() override;

protected:
    // The special that opens the stage.
    virtual int Opening() const = 0;
    // Out of attack distance.
    virtual void CloseDistance(float d) = 0;
    // The pause also keeps the agent heading for the target.
    virtual bool FollowsInPause() const { return true; }
    // False when the stage did something of its own and the frame ends.
    virtual bool BeforeStrike() { return true; }
    void OpenStage();
};

class AIState_BossF_FirstStage : public AIState_BossF_Stage {
public:
    // Its approach turns slowly, degrees a second.
    static constexpr float kFirstStageTurn = 140;
    using AIState_BossF_Stage::AIState_BossF_Stage;
    void Activate() override;
    const char* Label() const override { return "first stage"; }

protected:
    int Opening() const override { return 0; }
    void CloseDistance(float d) override;
};

// The later stages dash or bash across the middle distances.
class AIState_BossF_DashingStage : public AIState_BossF_Stage {
public:
    // The turning speed of its approaches, degrees a second.
    static constexpr float kDashingStageTurn = 320;
    float shortDastDist = 15;
    float longDashDist = 45;
    float maxLongDashDist = 80;
    using AIState_BossF_Stage::AIState_BossF_Stage;
    void Activate() override { OpenStage(); }

protected:
    void CloseDistance(float d) override;
    // The speed of the long approach.
    virtual float FarSpeed() const = 0;
};

class AIState_BossF_SecondStage : public AIState_BossF_DashingStage {
public:
    bool oneShotAbil = false;
    using AIState_BossF_DashingStage::AIState_BossF_DashingStage;
    const char* Label() const override { return "second stage"; }

protected:
    int Opening() const override { return 2; }
    float FarSpeed() const override { return aiEntity.RunSpeed(); }
    bool BeforeStrike() override;
};

class AIState_BossF_ThirdStage : public AIState_BossF_DashingStage {
public:
    using AIState_BossF_DashingStage::AIState_BossF_DashingStage;
    const char* Label() const override { return "third stage"; }

protected:
    int Opening() const override { return 3; }
    float FarSpeed() const override { return aiEntity.WalkSpeed(); }
    bool FollowsInPause() const override { return false; }
};

}  // namespace tharnvale
