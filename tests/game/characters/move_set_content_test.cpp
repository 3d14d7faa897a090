// The shipped move sets can be played whole: every hit window opens and closes inside its
// segment, every combo step fits the combo window so a press during it continues the combo,
// and every step's animation state exists, carries "ONFIRE" and lasts the whole step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/animators.h"
#include "engine/core/engine.h"
#include "game/characters/animation/animator_vocabulary.h"
#include "game/characters/demo/character_content.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale::testing {
namespace {

using CSI = CharacterStaticInfo;

// The attack's animation state takes this long to become current.
constexpr float kPhysicsStep = 0.02f;

float Length(const HitInfo& step) {
    float total = 0;
    for (const HitSegment& s : step.HSegments) total += s.Duration;
    return total;
}

// The state the base layer's any-state transitions send `trigger` (with `comboNum` when
// given) to, or null.
const engine::AnimatorState* Target(const engine::AnimatorController& controller,
                                    const std::string& trigger, const int* comboNum, float& blend) {
    const engine::AnimatorLayer& base = controller.layers().front();
    for (const engine::AnimatorTransition& t : base.anyStateTransitions) {
        bool triggered = false;
        bool numbered = comboNum == nullptr;
        for (const engine::AnimatorCondition& c : t.conditions) {
            const std::string& name =
                controller.parameters()[static_cast<size_t>(c.parameter)].name;
            triggered = triggered || name == trigger;
            if (comboNum && name == "ATTACK COMBO NUM")
                numbered = static_cast<int>(c.threshold) == *comboNum;
        }
        if (!triggered || !numbered) continue;
        blend = t.duration;
        return t.destination < 0 || static_cast<size_t>(t.destination) >= base.states.size()
                   ? nullptr
                   : &base.states[static_cast<size_t>(t.destination)];
    }
    return nullptr;
}

TEST(MoveSetContent, EveryComboStepCanBeReachedAndPlayedWhole) {
    engine::Engine engine;
    ASSERT_TRUE(EnsureCharacterContent(engine));
    ASSERT_EQ(CSI::AttacksInfo.size(), CSI::AnimationWeaponMoveSet.size());
    for (size_t m = 0; m < CSI::AttacksInfo.size(); ++m) {
        const AttackInfo& info = CSI::AttacksInfo[m];
        const std::string& name = CSI::AnimationWeaponMoveSet[m];
        std::string error;
        const auto controller = engine::AnimatorController::Load(engine.assets(), name, &error);
        ASSERT_TRUE(controller) << name << ": " << error;
        ASSERT_FALSE(info.ComboHits.empty()) << name;

        struct Played {
            std::string what;
            const HitInfo* step;
            std::string trigger;
            int comboNum;
            bool numbered;
        };
        std::vector<Played> played;
        for (size_t s = 0; s < info.ComboHits.size(); ++s)
            played.push_back({"step " + std::to_string(s), &info.ComboHits[s], "ATTACK",
                              static_cast<int>(s), true});
        played.push_back({"sprint", &info.SprintAttack, "ATTACK SPRINT", 0, false});
        played.push_back({"dodge", &info.DodgeAttack, "ATTACK DODGE", 0, false});

        for (const Played& p : played) {
            const std::string where = name + " " + p.what;
            ASSERT_FALSE(p.step->HSegments.empty()) << where;
            for (const HitSegment& s : p.step->HSegments) {
                EXPECT_LT(s.CollisionTime, s.EndCollisionTime) << where;
                EXPECT_LT(s.EndCollisionTime, s.Duration) << where << ": the window stays open";
                EXPECT_LT(s.ProtectBalanceStartAt, s.Duration) << where << ": never paid";
            }
            float blend = 0;
            const engine::AnimatorState* state =
                Target(*controller, p.trigger, p.numbered ? &p.comboNum : nullptr, blend);
            ASSERT_TRUE(state) << where << ": no state";
            EXPECT_EQ(state->tag, "ONFIRE") << where;
            // From the trigger to the routine's end: the blend into the state, the segments,
            // the extra time, and a step each for the first wait and the buffered start.
            const float busy = blend + Length(*p.step) + 2 * kPhysicsStep;
            EXPECT_GE(state->length, busy + p.step->ExtraTimeOut - 2 * kPhysicsStep) << where;
            if (p.numbered) {
                EXPECT_LT(busy, info.ComboDelayBetweenAttacks)
                    << where << ": a press during it starts the next step after the window";
            }
        }
    }
}

// The movement feed's four parameters sit first in every character controller as read,
// whatever order its file lists them in.
TEST(MoveSetContent, EveryControllerReadForACharacterListsTheHotParametersFirst) {
    engine::Engine engine;
    ASSERT_TRUE(EnsureCharacterContent(engine));
    UseHotParameterOrder(engine);
    const std::vector<std::string>& hot = HotAnimatorParameters();
    for (const std::string& name : CSI::AnimationWeaponMoveSet) {
        const auto controller = engine.System<engine::Animators>().Controller(name);
        ASSERT_TRUE(controller) << name;
        ASSERT_GE(controller->parameters().size(), hot.size()) << name;
        for (size_t i = 0; i < hot.size(); ++i)
            EXPECT_EQ(controller->parameters()[i].name, hot[i]) << name << " parameter " << i;
    }
}

}  // namespace
}  // namespace tharnvale::testing
