// The animation driver: movement parameters and their damping, the parameter writes of each
// action, the turn-around block, the layer weights, and the check of the controllers.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "build_paths.h"
#include "engine/anim/animators.h"
#include "engine/core/name_hash.h"
#include "game/characters/animation/animation_state_hooks.h"
#include "game/characters/animation/animator_component.h"
#include "game/characters/animation/animator_vocabulary.h"
#include "tests/game/characters/character_fixture.h"

namespace tharnvale::testing {
namespace {

using CSI = CharacterStaticInfo;

// Gives each test one body and a driver writing to that body's animator, so tests call the driver
// and read the result from the animator's parameters and layer weights. The 0.35 passed to the
// driver is its full damping time, which dampTime() returns.
class AnimatorComponentTest : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        body = &MakeBody("Body", {0, 0, 0});
        animator = body->GetComponent<engine::Animator>();
        driver = std::make_unique<AnimatorComponent>(animator, 0.65f, 0.35f);
    }
    // Steady input long enough for the damping clock to touch 0 once, when the values are
    // written outright.
    void Steady(float v, float h) {
        // The clock starts at 0.35 and loses kStep a call, so 20 x kStep must exceed 0.35; with
        // fewer calls the tests would read half-damped values.
        for (int i = 0; i < 20; ++i) driver->SetMoveValues(v, h, kStep);
    }
    // A trigger reads as a bool while it is set and waiting, so this is asked before a frame gives
    // the animator a chance to act on it.
    bool Pending(int trigger) const { return animator->GetBool(trigger); }

    engine::SceneObject* body = nullptr;
    engine::Animator* animator = nullptr;
    // Held by pointer so that a test can free the driver while its animator lives on.
    std::unique_ptr<AnimatorComponent> driver;
};

TEST_F(AnimatorComponentTest, DiagonalInputSnapsTheMinorAxisToItsSign) {
    Steady(0.3f, 0.9f);
    // The velocity is the larger of the two inputs, 0.9, and not the length of the pair, which
    // would be about 0.95.
    EXPECT_FLOAT_EQ(animator->GetFloat(CSI::VELOCITY_MOVEMENT), 0.9f);
    EXPECT_EQ(animator->GetInteger(CSI::TRANSITION_STATE), 2);
    // Vertical 0.3 is the smaller input, so it becomes its sign, 1, while horizontal keeps its
    // 0.9. The tilt follows the snapped value too.
    EXPECT_FLOAT_EQ(animator->GetFloat(CSI::VERTICAL_MOVE), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat(CSI::HORIZONTAL_MOVE), 0.9f);
    EXPECT_FLOAT_EQ(driver->getVerticalTilt(), 1.0f);
}

TEST_F(AnimatorComponentTest, StateIsZeroStandingOneLockedTwoFree) {
    struct Case {
        bool locked;
        float v, h;
        int state;
    } cases[] = {{false, 0, 0, 0}, {true, 0, 0, 0}, {false, 0.5f, 0, 2}, {true, 0, -1, 1}};
    for (const Case& c : cases) {
        driver->SetLockTarget(c.locked);
        // One call is enough, without Steady: neither parameter checked here is damped.
        driver->SetMoveValues(c.v, c.h, kStep);
        EXPECT_EQ(animator->GetInteger(CSI::TRANSITION_STATE), c.state);
        // This one follows the lock alone: the locked case that stands still has state 0 but reads
        // 1 here.
        EXPECT_FLOAT_EQ(animator->GetFloat(CSI::FLOAT_STATE), c.locked ? 1.0f : 0.0f);
    }
}

TEST_F(AnimatorComponentTest, DampingRestartsOnNewInputAndRunsDownOnSteadyInput) {
    // Zero input at the start leaves the clock full.
    driver->SetMoveValues(0.0f, 0.0f, kStep);
    EXPECT_FLOAT_EQ(driver->dampTime(), 0.35f);
    driver->SetMoveValues(1.0f, 0.0f, kStep);
    // The call that brings a new pair resets the clock and also counts its own step, so it reads
    // one step less than 0.35.
    EXPECT_FLOAT_EQ(driver->dampTime(), 0.35f - kStep);
    driver->SetMoveValues(1.0f, 0.0f, kStep);
    EXPECT_FLOAT_EQ(driver->dampTime(), 0.35f - 2 * kStep);
    driver->SetMoveValues(0.5f, 0.0f, kStep);  // a new pair restarts it
    EXPECT_FLOAT_EQ(driver->dampTime(), 0.35f - kStep);
    bool sawZero = false, restarted = false;
    // Forty calls leave room for a full run-down and the restart after it. The exact comparisons
    // work because the clock is put on 0 and on 0.35 outright.
    for (int i = 0; i < 40; ++i) {
        driver->SetMoveValues(0.5f, 0.0f, kStep);
        if (driver->dampTime() == 0.0f) sawZero = true;
        if (sawZero && driver->dampTime() == 0.35f) restarted = true;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(restarted);
}

TEST_F(AnimatorComponentTest, ForceDecreaseKeepsAQuarterWithoutDamping) {
    Steady(1.0f, 0.0f);
    driver->ForceDeacreaseMoveValues();
    // Read with no step in between: a damped write would still be close to 1 here.
    EXPECT_FLOAT_EQ(animator->GetFloat(CSI::VERTICAL_MOVE), 0.25f);
}

// Each action and the triggers it leaves pending.
struct ActionCase {
    const char* name;
    std::function<void(AnimatorComponent&)> act;
    // The loop checks that these are set, not that no others are.
    std::vector<int> pending;
};

TEST_F(AnimatorComponentTest, EachActionSetsItsParameters) {
    const std::vector<ActionCase> cases = {
        {"roll", [](auto& d) { d.ExecuteRoll(-1, 0); }, {CSI::HASHCODE_ROLLING}},
        {"sprint attack", [](auto& d) { d.ExecuteSprintAttack(); }, {CSI::HASHCODE_ATTACK_SPRINT}},
        {"dodge attack", [](auto& d) { d.ExecuteDodgeAttack(); }, {CSI::HASHCODE_ATTACK_DODGE}},
        {"attack", [](auto& d) { d.ExecuteAttack(2); }, {CSI::HASHCODE_ATTACK}},
        {"sealed", [](auto& d) { d.ExecuteSealedSpell(1); }, {CSI::HASHCODE_SEALEDSPELL}},
        {"falling", [](auto& d) { d.Falling(); }, {CSI::HASHCODE_FALLING}},
        {"landing", [](auto& d) { d.Landing(); }, {CSI::HASHCODE_LANDING}},
        {"hard landing", [](auto& d) { d.HardLanding(); }, {CSI::HASHCODE_HARD_LANDING}},
        {"cast", [](auto& d) { d.ExecuteCastSpell(9); }, {CSI::HASHCODE_SPELL[9]}},
        {"death", [](auto& d) { d.ExecuteDeath(); }, {CSI::HASHCODE_DEATH}},
        {"played resurrection",
         [](auto& d) { d.ExecuteRessurection(false); },
         {CSI::HASHCODE_RESSURECTION}},
        {"instant resurrection",
         [](auto& d) { d.ExecuteRessurection(true); },
         {CSI::HASHCODE_FORCERES}},
        {"hit in front", [](auto& d) { d.ExecuteDisbalanced(true); }, {CSI::HASHCODE_DISBALANCE}},
        {"hit from behind",
         [](auto& d) { d.ExecuteDisbalanced(false); },
         {CSI::HASHCODE_DISBALANCEFWD}},
        {"healing", [](auto& d) { d.ExecuteHealing(); }, {CSI::HASHCODE_HEALINGGRASS}},
        {"balanced", [](auto& d) { d.ExecuteBalanced(); }, {CSI::HASHCODE_RESTORE_BALANCE}},
        {"wall break", [](auto& d) { d.ExecuteWallBreak(); }, {CSI::HASHCODE_WALL_BREAK}},
        {"equip", [](auto& d) { d.EquipWeapon(); }, {CSI::HASHCODE_EQUIP_WEAPON}},
        {"parry", [](auto& d) { d.ExecuteParry(); }, {CSI::HASHCODE_PARRY}},
    };
    for (const ActionCase& c : cases) {
        // A new body and driver for each case, so a trigger left waiting by an earlier action
        // cannot satisfy a later check.
        AnimatorComponent fresh(MakeBody(c.name, {0, 0, 0}).GetComponent<engine::Animator>(), 0.65f,
                                0.35f);
        c.act(fresh);
        for (int trigger : c.pending) EXPECT_TRUE(fresh.animator()->GetBool(trigger)) << c.name;
    }
    driver->ExecuteAttack(2);
    EXPECT_EQ(animator->GetInteger(CSI::HASHCODE_ATTACK_COMBO_NUM), 2);
    // Two different arguments would show them swapped: the first is the vertical axis, the second
    // the horizontal.
    driver->ExecuteRoll(0, 1);
    EXPECT_EQ(animator->GetInteger(CSI::VERTICAL_DODGE_AXE), 0);
    EXPECT_EQ(animator->GetInteger(CSI::HORIZONTAL_DODGE_AXE), 1);
    driver->ExecuteSealedSpell(3);
    EXPECT_EQ(animator->GetInteger(CSI::HASHCODE_SEALEDSPELL_NUM), 3);
    driver->ExecuteCastSpell(0);
    // Starting a cast leaves this flag down; it takes the separate release call to raise it.
    EXPECT_FALSE(animator->GetBool(CSI::HASHCODE_SPELL_REALISED));
    driver->ExecuteRealiseSpell();
    EXPECT_TRUE(animator->GetBool(CSI::HASHCODE_SPELL_REALISED));
}

TEST_F(AnimatorComponentTest, ParryClearsAPendingAttackFirst) {
    // No frame runs before the parry, so the attack is still waiting. Left set, it could start a
    // swing after the parry.
    driver->ExecuteAttack(0);
    driver->ExecuteParry();
    EXPECT_FALSE(Pending(CSI::HASHCODE_ATTACK));
    EXPECT_TRUE(Pending(CSI::HASHCODE_PARRY));
}

TEST_F(AnimatorComponentTest, InstantResurrectionClearsAPendingDeath) {
    // A death still waiting could play on the character that has just been raised.
    driver->ExecuteDeath();
    driver->ExecuteRessurection(true);
    EXPECT_FALSE(Pending(CSI::HASHCODE_DEATH));
    EXPECT_TRUE(Pending(CSI::HASHCODE_FORCERES));
}

TEST_F(AnimatorComponentTest, TurnAroundBlocksMovementUntilItsTimeOrTheNextAction) {
    driver->RotationRoot(180.0f, 0.65f, false);
    EXPECT_TRUE(animator->GetBool(kParamWantChangeAngle));
    EXPECT_FLOAT_EQ(animator->GetFloat(kParamAngleComparison), 180.0f);
    Frames(1);
    EXPECT_TRUE(driver->BlockByRootMotion());  // from the first tween update on
    // Longer than the turn's 0.65 s, so its end clears both the block and the animator's flag with
    // no action involved.
    Frames(40);                                // 0.8 s
    EXPECT_FALSE(driver->BlockByRootMotion());
    EXPECT_FALSE(animator->GetBool(kParamWantChangeAngle));

    driver->RotationRoot(-170.0f, 0.65f, true);
    Frames(2);
    // Without a running block the check after the roll would pass for no reason.
    ASSERT_TRUE(driver->BlockByRootMotion());
    driver->ExecuteRoll(0, 0);  // a roll ends the turn at once
    EXPECT_FALSE(driver->BlockByRootMotion());
    driver->RotationRoot(-170.0f, 0.65f, true);
    driver->EquipWeapon();  // the one action that does not
    EXPECT_TRUE(driver->BlockByRootMotion());
}

TEST_F(AnimatorComponentTest, TheMoversTurnAppliesRootMotionOnlyWhileItRuns) {
    struct Case {
        const char* what;
        bool onBefore;   // root motion set on outright before the turn
        bool turn;       // a turn is started
        bool byMotion;   // the mover asks its root motion to turn the body
        bool rollAfter;  // a roll ends the turn early
        bool during, after;
    };
    // The end of a turn takes away just what the turn added: root motion that was already on stays
    // on in the last case, while the first goes off, on, off.
    const Case cases[] = {
        {"the mover's turn", false, true, true, false, true, false},
        {"ended by a roll", false, true, true, true, false, false},
        {"a replica's turn", false, true, false, false, false, false},
        {"no turn to apply", false, false, true, false, false, false},
        {"root motion set on outright", true, true, true, false, true, true},
    };
    for (const Case& k : cases) {
        // The cases share one driver, so each sets its starting state outright before anything
        // else.
        driver->RootMotion(k.onBefore);
        if (k.turn) driver->RotationRoot(180.0f, 0.65f, false);
        // Comes after the turn has started, because with no turn running the request has no
        // effect, as the fourth case shows.
        if (k.byMotion) driver->TurnByRootMotion();
        Frames(2);
        if (k.rollAfter) driver->ExecuteRoll(0, 0);
        // After a roll this is read without another frame, so the roll itself must switch root
        // motion off.
        EXPECT_EQ(animator->applyRootMotion, k.during) << k.what;
        Frames(40);  // 0.8 s, past the turn
        EXPECT_EQ(animator->applyRootMotion, k.after) << k.what;
    }
}

TEST_F(AnimatorComponentTest, BreakableTurnEndsWhenThePlayerMovesOn) {
    // A turn of 99 s cannot run out within this test, and no frame is run; the end has to come
    // from the movement calls.
    driver->RotateRoot(170.0f, 99.0f, true);
    EXPECT_TRUE(driver->breakableRM());
    for (int i = 0; i < 60 && driver->breakableRM(); ++i) driver->SetMoveValues(1.0f, 0, kStep);
    EXPECT_FALSE(driver->breakableRM());
    EXPECT_FALSE(driver->BlockByRootMotion());
}

TEST_F(AnimatorComponentTest, LayerWeightsBlendAndNeverReachZero) {
    driver->ChangeLeftArmLayerValue(true);
    Frames(20);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), 1.0f);
    driver->ChangeLeftArmLayerValue(false);
    Frames(20);
    // Compared with kLayerOff because a lowered layer stops at that value and not at 0.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), AnimatorComponent::kLayerOff);
    driver->CastForwardLayer(true);
    Frames(10);  // 0.2 s of 0.7 s
    // Strict bounds show the blend is under way without fixing its curve.
    EXPECT_GT(driver->castSpellLayer(), 0.0f);
    EXPECT_LT(driver->castSpellLayer(), 1.0f);
    // Reversed in mid-blend while the bow layer starts to rise. The 0.8 s that follow outlast
    // both, and layers 3 and 4 must reach opposite ends without disturbing each other.
    driver->CastForwardLayer(false);
    driver->SetBowLayer(true);
    Frames(40);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(3), AnimatorComponent::kLayerOff);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(4), 1.0f);
}

TEST_F(AnimatorComponentTest, ResettingTheLeftArmKeepsTheLayerWeight) {
    driver->ChangeLeftArmLayerValue(true);
    Frames(20);
    driver->ExecuteAttack(0);
    // The driver's own value and the animator's weight are separate: the attack zeroes the first
    // at once and leaves the second at 1, so the two disagree here.
    EXPECT_FLOAT_EQ(driver->getLeftArmsLayerValue(), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), 1.0f);
}

TEST_F(AnimatorComponentTest, AttackReachesItsOnFireStateAndEnds) {
    driver->ExecuteAttack(0);
    // The attack has set its trigger, but no frame has moved the animator into the state that
    // makes this true.
    EXPECT_FALSE(driver->AttackReady());
    Frames(10);
    EXPECT_TRUE(driver->AttackReady());
    // Another 2 s carry the animator out of the attack and back to a movement state, where the
    // answer is false again.
    Frames(100);
    EXPECT_FALSE(driver->AttackReady());
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag(kTagMovement));
}

TEST_F(AnimatorComponentTest, ArmsHooksMoveTheArmsLayers) {
    RegisterAnimationStateHooks(engine);
    RegisterAnimationStateHooks(engine);  // a second call adds nothing
    // Raised to full first, so that the lowering by the attack state shows on this layer too.
    animator->SetLayerWeight(2, 1.0f);
    driver->ExecuteAttack(0);  // attack states lower the arms
    Frames(30);
    EXPECT_NEAR(animator->GetLayerWeight(1), kArmsLoweredWeight, 1e-5f);
    EXPECT_NEAR(animator->GetLayerWeight(2), kArmsLoweredWeight, 1e-5f);
    EXPECT_GT(animator->GetFloat(kParamFrameLayerSync), 0.0f);
    Frames(100);  // back in idle, which restores them
    EXPECT_NEAR(animator->GetLayerWeight(1), kArmsRestoredWeight, 1e-5f);
}

TEST_F(AnimatorComponentTest, DriverOutlivedByItsAnimatorLeavesNoTweenBehind) {
    // Leaves two kinds of tween running when the driver goes: a layer blend and a turn.
    driver->ChangeLeftArmLayerValue(true);
    driver->RotationRoot(170.0f, 0.65f, true);
    driver.reset();
    Frames(40);  // the tweens would write into the freed driver
    // With the driver gone there is no value to read back; the test passes when the frames run
    // through.
    SUCCEED();
}

TEST(CharacterControllers, EveryMoveSetControllerHasWhatTheActionsWaitFor) {
    engine::Log::SetStderr(false);
    engine::Engine engine{engine::EngineOptions{}};
    auto& animators = engine.System<engine::Animators>();
    const std::filesystem::path dir = std::filesystem::path(THARNVALE_ASSETS_DIR) / "animators";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // The file name without its extension is the name the controller is looked up by.
        const std::string name = entry.path().stem().string();
        auto controller = animators.Controller(name);
        ASSERT_TRUE(controller) << name;
        // Comparing with an empty list, rather than asking whether it is empty, makes a failure
        // print what is missing.
        EXPECT_EQ(CheckCharacterController(*controller), std::vector<std::string>{}) << name;
        // The count keeps a short or empty directory from passing, since the loop would then have
        // checked too little.
        ++checked;
    }
    // The 17 move sets and the 4 bosses that fight with attacks of their own.
    EXPECT_EQ(checked, 21);
    engine::Log::SetStderr(true);
}

TEST(CharacterControllers, TheCheckNamesWhatABrokenControllerLacks) {
    std::string error;
    // Parses well but fails the check in several ways: STATE has the wrong type, PARRY is absent,
    // there is a single layer, and ATTACK leads to Swing, which is tagged Movement, while the
    // ONFIRE state Block is reached by no transition.
    auto controller =
        engine::AnimatorController::FromJson(nlohmann::json::parse(R"({
          "parameters": [{"name": "ATTACK", "type": "Trigger"}, {"name": "STATE", "type": "Float"}],
          "layers": [{"name": "Base", "states": [
            {"name": "Idle", "transitions": [
              {"to": "Swing", "conditions": [{"parameter": "ATTACK", "mode": "If"}]}]},
            {"name": "Swing", "tag": "Movement"},
            {"name": "Block", "tag": "ONFIRE"}]}]})"),
                                             "broken", "animators/broken.json", &error);
    ASSERT_TRUE(controller) << error;
    const auto missing = CheckCharacterController(*controller);
    // Tests for single lines, so the list may hold further ones.
    auto has = [&](const std::string& line) {
        return std::find(missing.begin(), missing.end(), line) != missing.end();
    };
    // A parameter of the wrong type is reported like an absent one, with the type that is needed.
    EXPECT_TRUE(has("parameter STATE (Int)"));
    EXPECT_TRUE(has("parameter PARRY (Trigger)"));
    // The one layer given has index 0, so the higher ones are reported by index.
    EXPECT_TRUE(has("layer 1"));
    EXPECT_TRUE(has("layer 4"));
    EXPECT_TRUE(has("ONFIRE state for trigger ATTACK"));
    // The tag does exist, on Block, so its absence is not reported; that ATTACK cannot reach it is
    // a separate finding.
    EXPECT_FALSE(has("tag ONFIRE"));
}

}  // namespace
}  // namespace tharnvale::testing
