/*
 * Checks what an animator holds between updates: parameter values, layer weights and the
 * controller that declares both. Each body takes an animator from Make(), whose controller starts
 * with Speed at 0.5, State at 3 and the arms layer at weight 0.25, changes some of these and reads
 * them back. Parameter writes, controller swaps and Rebind show their result at once, so their
 * checks need no frame in between. State changes asked for through Play or a bool do need one,
 * which is why a few bodies run engine.Frame first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "anim_fixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;
using ParameterTest = AnimFixture;

// An id depends on the name alone, so it can be computed once and kept in a static. Case counts:
// Jump is found, jump is not.
TEST_F(ParameterTest, NamesAndPrecomputedIdsReachTheSameParameter) {
    Animator& a = Make();
    static const int kSpeed = Animator::StringToHash("Speed");
    static const int kState = Animator::StringToHash("State");
    a.SetFloat(kSpeed, 0.75f);
    a.SetInteger("State", 9);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.75f);
    EXPECT_EQ(a.GetInteger(kState), 9);
    EXPECT_TRUE(a.HasParameter(Animator::StringToHash("Jump")));
    EXPECT_FALSE(a.HasParameter(Animator::StringToHash("jump")));
    EXPECT_EQ(a.parameterCount(), 6);
}

TEST_F(ParameterTest, WrongNamesAndKindsWarnOnceAndChangeNothing) {
    Animator& a = Make();
    a.SetFloat("State", 1.0f);
    // Repeats the mistake of the line before and must add no second message, so three bad calls
    // leave two log lines.
    a.SetFloat("State", 2.0f);
    a.SetTrigger("Missing");
    EXPECT_EQ(a.GetInteger("State"), 3);
    const auto lines = log.texts();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0], HasSubstr("'Hero': parameter 'State' is an Int, not a Float"));
    EXPECT_THAT(lines[1], HasSubstr("no parameter 'Missing'"));
}

TEST_F(ParameterTest, DampedFloatClosesOnItsTargetLikeACriticallyDampedSpring) {
    Animator& a = Make();  // Speed starts at 0.5
    const float dt = 0.02f, damp = 0.35f;
    float previous = a.GetFloat("Speed");
    for (int i = 0; i < 100; ++i) {
        // A hundred steps of 0.02 s make 2 s, nearly six damp times, enough to come within 0.001
        // of the target. Step 16 ends at 17 * 0.02 = 0.34 s, close to the damp time of 0.35 s,
        // where about 0.797 is expected.
        a.SetFloat("Speed", 1.0f, damp, dt);
        const float now = a.GetFloat("Speed");
        ASSERT_GE(now, previous) << "step " << i << ": no overshoot and no turning back";
        ASSERT_LE(now, 1.0f);
        previous = now;
        // After one damp time a critically damped spring has closed 1 - 3/e^2 of the gap.
        if (i == 16) {
            EXPECT_NEAR(now, 0.5f + 0.5f * (1.0f - 3.0f * std::exp(-2.0f)), 0.02f);
        }
    }
    EXPECT_NEAR(previous, 1.0f, 1e-3f);

    a.SetFloat("Speed", 0.25f, 0.0f, dt);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.25f) << "no damp time: there at once";
    a.SetFloat("Speed", 0.75f);
    // The target equals the value already there, so only a velocity left over from earlier calls
    // could move it.
    a.SetFloat("Speed", 0.75f, damp, dt);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.75f) << "a plain set leaves no speed behind";
}

TEST_F(ParameterTest, ControllerSwapRestartsWithTheNewDefaults) {
    Animator& a = Make();
    a.SetBool("Run", true);
    engine.Frame(0.125f);
    ASSERT_TRUE(IsCurrent(a, "Run"));
    a.SetFloat("Speed", 0.9f);
    a.SetInteger("State", 7);
    a.SetTrigger("Jump");
    a.SetLayerWeight(1, 1.0f);

    ASSERT_TRUE(a.SetRuntimeAnimatorController("bow"));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 2.0f);
    EXPECT_TRUE(a.GetBool("Aim"));
    EXPECT_FALSE(a.HasParameter(Animator::StringToHash("Jump")));
    EXPECT_EQ(a.layerCount(), 1);
    EXPECT_TRUE(IsCurrent(a, "Draw")) << "the layer's default state";

    // Going back gives the controller's defaults again, not the 0.9, the 7 and the layer weight of
    // 1 set before the first swap.
    ASSERT_TRUE(a.SetRuntimeAnimatorController("hero"));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);
    EXPECT_EQ(a.GetInteger("State"), 3);
    EXPECT_FALSE(a.GetBool("Jump"));
    EXPECT_FALSE(a.GetBool("Run"));
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.25f);
    EXPECT_TRUE(IsCurrent(a, "Idle"));
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(ParameterTest, AFailedSwapLogsTheFileAndFieldAndKeepsTheController) {
    Animator& a = Make();
    a.SetFloat("Speed", 0.9f);
    EXPECT_FALSE(a.SetRuntimeAnimatorController("broken"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "animators/broken.json: layers[0].states[0].transitions[0].to: no state "
                     "named 'Leap' in layer 'Base Layer'"));
    EXPECT_EQ(a.runtimeAnimatorController()->name(), "hero");
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.9f);
}

TEST_F(ParameterTest, LayersAreFoundByNameAndKeepTheirWeights) {
    Animator& a = Make();
    EXPECT_EQ(a.GetLayerIndex("Arms"), 1);
    EXPECT_EQ(a.GetLayerIndex("Legs"), -1);
    EXPECT_EQ(a.GetLayerName(0), "Base Layer");
    EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.25f);
    a.SetLayerWeight(1, 0.001f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.001f);
    a.SetLayerWeight(4, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SetLayerWeight: no layer 4"));
}

TEST_F(ParameterTest, RebindRestartsTheStateMachineFromItsDefaults) {
    Animator& a = Make();
    a.SetInteger("State", 7);
    a.Play("Dead");
    // Play waits for an update, so this frame makes Dead current and gives Rebind a state to undo.
    engine.Frame(0.125f);
    a.Rebind();
    EXPECT_TRUE(IsCurrent(a, "Idle"));
    EXPECT_EQ(a.GetInteger("State"), 3);
}

}  // namespace
}  // namespace engine::testing
