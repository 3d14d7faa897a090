#pragma once
// The two peaceful states: walking a patrol route back and forth, and walking home.
// Both set the movement axes directly (no combo restart) and steer at walking speed.

#include <deque>
#include <vector>

#include "game/ai/states/ai_state.h"

namespace tharnvale {

// Heads for the points in order, then back: with A, B, C it goes A, B, C, C, B, A, A, B, ...
// (each end point taken twice, the second time already reached, so it turns at once). A fight
// interrupts it; on return it heads again for the point it was heading for.
class AIState_Patrol : public AIstate {
public:
    // Squared distance within which a point counts as reached.
    static constexpr float kArrival = 1;

    using AIstate::AIstate;
    void Activate() override;
    void Execute() override;
    const char* Label() const override { return "patrol"; }

    const engine::Vector3& latestPoint() const { return latestPoint_; }

private:
    void FillQueue();
    void NextPoint();

    std::vector<engine::Vector3> patrolPoints_;
    std::deque<engine::Vector3> queuePoints_;
    engine::Vector3 latestPoint_;
    bool forward_ = false;
};

// Walks to the spawn point and stands there. HP is not restored on the way.
class AIState_GetBack : public AIstate {
public:
    // Squared distance within which the NPC is home.
    static constexpr float kHome = 9;

    using AIstate::AIstate;
    void Activate() override;
    void Execute() override;
    const char* Label() const override { return "home"; }

    bool stay() const { return stay_; }

private:
    bool AtHome() const;

    bool stay_ = true;
    bool idle_ = true;
};

}  // namespace tharnvale
