#pragma once
// The combat states of ordinary enemies (several bosses use them too). Each runs once a
// frame while current: nothing while an action runs; give up (TargetCanceled) when the
// squared distance to the target exceeds G, the aggro radius to the power 2.28, computed
// when the state is built; otherwise approach, strike, circle, shoot or cast.

#include "game/ai/states/ai_state.h"

namespace tharnvale {

// A fighter that pauses 0.3 s (frame time) after each strike it starts.
class AIState_PauseFighter : public AIstate {
public:
    static constexpr float kPauseAfterStrike = 0.3f;
    AIState_PauseFighter(AINavigator& agent, AIBrainHost& npc);
    float G() const { return G_; }

protected:
    void CloseRangeStep();
    float G_;
    float pause_ = 0;
};

// Runs while d > G / 3, walks nearer, strikes in attack distance.
class AIState_MeleeSimpleCombator : public AIState_PauseFighter {
public:
    using AIState_PauseFighter::AIState_PauseFighter;
    void Execute() override;
};

// Runs while d > AD x 1.3, walks nearer, strikes in attack distance.
class AIState_CombaterBerserk : public AIState_PauseFighter {
public:
    using AIState_PauseFighter::AIState_PauseFighter;
    void Execute() override;
};

// Walks up behind its shield, strikes when it can, and circles its target otherwise.
class AIState_Defender : public AIstate {
public:
    AIState_Defender(AINavigator& agent, AIBrainHost& npc);
    void Execute() override;

private:
    float G_;
    float side_;
};

// Charges, strikes until the combo budget is spent, backs off facing the target for 2 s of
// physics time, circles until the budget refills, and charges again.
class AIState_Elite_Knight : public AIstate {
public:
    static constexpr float kWalkBackSeconds = 2;
    AIState_Elite_Knight(AINavigator& agent, AIBrainHost& npc);
    void Execute() override;
    bool movingBack() const { return movingBack_; }
    float timerWalkBack() const { return timerWalkBack_; }

private:
    float G_;
    float lastSign_;
    bool movingBack_ = false;
    float timerWalkBack_ = kWalkBackSeconds;
};

class AIState_Blind : public AIState_Elite_Knight {
public:
    using AIState_Elite_Knight::AIState_Elite_Knight;
};

class AIState_LC : public AIState_Elite_Knight {
public:
    using AIState_Elite_Knight::AIState_Elite_Knight;
};

// The shield fighter of the pit; building it gives the NPC its second life.
class AIState_Leric : public AIState_Elite_Knight {
public:
    AIState_Leric(AINavigator& agent, AIBrainHost& npc);
};

// Closes in, shoots in attack distance, backs off a little when out of shots.
class AIState_Ranger : public AIstate {
public:
    static constexpr float kNearMargin = 100;
    // It turns slower on the long run in, degrees a second.
    static constexpr float kChargeTurn = 280;
    AIState_Ranger(AINavigator& agent, AIBrainHost& npc);
    void Execute() override;

private:
    float G_;
    float N_;
};

// Rolls every 5.34233 s (frame time) in attack distance, strikes when it can, and steps
// diagonally otherwise.
class AIState_RogueEvader : public AIstate {
public:
    static constexpr float kAfterDodge = 5.34233f;
    AIState_RogueEvader(AINavigator& agent, AIBrainHost& npc);
    void Execute() override;
    float timerEvade() const { return timerEvade_; }

private:
    float G_;
    float timerEvade_ = 0;
};

// Casts three spells by squared distance and cooldown, only in attack distance; the clocks
// grow by the physics step once per frame.
class AIState_MageSorc : public AIstate {
public:
    struct Spell {
        int id;
        float minRange, maxRange;  // squared, both exclusive
        float cooldown;
    };
    static constexpr Spell kSpells[] = {{10, 2, 15, 6}, {11, 15, 80, 6}, {7, 15, 80, 3.4f}};

    AIState_MageSorc(AINavigator& agent, AIBrainHost& npc);
    void Execute() override;
    float clock(int index) const { return clocks_[index]; }

private:
    float G_;
    float clocks_[3] = {0, 0, 0};
};

}  // namespace tharnvale
