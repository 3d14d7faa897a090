/*
 * Checks when a layer changes state and what it reports meanwhile. An update first applies a
 * waiting Play or CrossFade, then advances the clips, then tests transitions, so a transition that
 * starts in one update shows progress 0 until the next. Any-state transitions are tested before
 * those of the current state, in the order they are listed. While a blend runs, the source is
 * still the current state and the target is the next one; a transition without a duration makes
 * its target current at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/core/test_components.h"

namespace engine::testing {
namespace {

using TransitionTest = AnimFixture;

// Frames of 1/8 s: binary fractions keep normalised times exact.
constexpr float kFrame = 0.125f;

TEST_F(TransitionTest, TriggerFiresInTheAnimatorUpdateNotWhenSet) {
    Animator& a = Make();
    a.SetTrigger("Jump");
    // Setting moves nothing: the trigger waits, the state stays.
    EXPECT_TRUE(a.GetBool("Jump"));
    EXPECT_TRUE(IsCurrent(a, "Idle"));
    EXPECT_FALSE(a.IsInTransition(0));

    engine.Frame(kFrame);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_FALSE(a.GetBool("Jump")) << "the transition that fired consumes its trigger";
}

// Components update before the animators within a frame, so a parameter written there is seen in
// the same frame, without a frame of delay.
TEST_F(TransitionTest, ParametersSetDuringUpdateCountInThatFramesAnimatorUpdateOnly) {
    Animator& a = Make();
    auto* driver = a.gameObject().AddComponent<Hooked>();
    int frame = 0;
    driver->onUpdate = [&](Hooked&) {
        // Sets the bool only in the second frame, so the first one proves that Idle stays current
        // without it.
        if (++frame == 2) a.SetBool("Run", true);
    };
    engine.Frame(kFrame);
    EXPECT_TRUE(IsCurrent(a, "Idle"));
    engine.Frame(kFrame);
    EXPECT_TRUE(IsCurrent(a, "Run")) << "set in Update, taken in the same frame's animator update";
}

// A trigger stays set until a transition that tests it is taken. Neither a running blend nor a
// state that does not test it may use it up or clear it.
TEST_F(TransitionTest, TriggerSetWhileATransitionRunsWaitsForTheNextTransitionThatTestsIt) {
    Animator& a = Make();
    a.SetTrigger("Jump");
    engine.Frame(kFrame);  // Idle -> Jump starts, two frames long
    ASSERT_TRUE(a.IsInTransition(0));
    a.SetTrigger("Jump");

    engine.Frame(kFrame);  // halfway: nothing new may start, though Idle tests the trigger
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetBool("Jump"));
    engine.Frame(kFrame);  // the blend ends; Jump has no transition testing the trigger
    EXPECT_TRUE(IsCurrent(a, "Jump"));
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetBool("Jump"));

    // Jump already advanced while it was blending in: two frames at 0.25 each put it at 0.5, so
    // two more bring it to its exit time of 1.
    Frames(2, kFrame);  // Jump reaches its exit time: Jump -> Idle starts
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetBool("Jump"));

    // Two things happen in this one update: the blend back to Idle ends, and Idle, current again,
    // immediately starts its own transition to Jump.
    engine.Frame(kFrame);  // back in Idle, whose Jump transition takes the waiting trigger
    EXPECT_TRUE(IsCurrent(a, "Idle"));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_FALSE(a.GetBool("Jump"));
}

TEST_F(TransitionTest, ResetTriggerWithdrawsItBeforeTheUpdate) {
    Animator& a = Make();
    a.SetTrigger("Jump");
    a.ResetTrigger("Jump");
    engine.Frame(kFrame);
    EXPECT_TRUE(IsCurrent(a, "Idle"));
    EXPECT_FALSE(a.IsInTransition(0));
}

// An exit time of 1 is met as soon as the time reaches 1 exactly. Jump is still the current state
// then, because the blend to Idle has only begun.
TEST_F(TransitionTest, ExitTimeOfOneWaitsForTheEndOfTheClip) {
    Animator& a = Make();
    a.Play("Jump");     // 0.5 s clip: a quarter per frame
    Frames(4, kFrame);  // the Play is applied in the first update, then 0.25 per frame
    EXPECT_TRUE(IsCurrent(a, "Jump"));
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
    EXPECT_TRUE(a.IsInTransition(0)) << "normalised time reached 1";
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Idle"));
}

// An exit time below 1 is a moment to be crossed, not a lower bound. Were it a bound, the
// transition would fire at 0.625, right after Go is set; instead it waits for 1.5, the same point
// in the second loop.
TEST_F(TransitionTest, ExitTimeBelowOneIsMetOncePerLoopWhileConditionsHold) {
    Animator& a = MakeInline(R"({
        "parameters": [{"name": "Go", "type": "Bool"}],
        "layers": [{"name": "L", "states": [
            {"name": "A", "loop": true, "transitions": [
                {"to": "B", "exitTime": 0.5, "conditions": [{"parameter": "Go", "mode": "If"}]}]},
            {"name": "B"}]}]})");
    Frames(4, kFrame);  // crosses 0.5 with Go false
    a.SetBool("Go", true);
    Frames(3, kFrame);  // 0.875: past this loop's exit time
    EXPECT_TRUE(IsCurrent(a, "A"));
    Frames(4, kFrame);  // 1.375
    EXPECT_TRUE(IsCurrent(a, "A"));
    engine.Frame(kFrame);  // 1.5: the next loop's exit time
    EXPECT_TRUE(IsCurrent(a, "B"));
}

TEST_F(TransitionTest, AnyStateTransitionsWinAndRespectCanTransitionToSelf) {
    Animator& a = Make();
    int deadEntered = 0;
    // Counts entries into Dead, which tells a restart of the state from simply staying in it.
    a.AddStateHook("Dead",
                   {.onEnter = [&](Animator&, const AnimatorStateInfo&, int) { ++deadEntered; }});
    a.SetBool("Run", true);
    engine.Frame(kFrame);
    ASSERT_TRUE(IsCurrent(a, "Run"));

    // Both ways out of Run hold in the coming update, so the state reached shows which list is
    // tested first.
    a.SetTrigger("Die");
    a.SetBool("Run", false);  // Run -> Idle holds too, but any-state transitions come first
    engine.Frame(kFrame);
    EXPECT_TRUE(IsCurrent(a, "Dead"));
    EXPECT_EQ(deadEntered, 1);

    // Dead is current already, so its any-state transition may not be taken again. The trigger
    // remains set, because only a transition that is taken consumes one.
    a.SetTrigger("Die");
    Frames(3, kFrame);
    EXPECT_TRUE(IsCurrent(a, "Dead"));
    EXPECT_EQ(deadEntered, 1) << "a transition into the current state is barred";
    EXPECT_TRUE(a.GetBool("Die")) << "a barred transition consumes nothing";
}

// Any-state transitions in order, each passing only when all of its conditions hold, whatever
// mode each has and wherever in the list its bools stand.
TEST_F(TransitionTest, AnyStateTransitionsPassOnlyWhenEveryConditionHolds) {
    // Two names, G and A, are used both for a parameter and for a state, and they do not clash.
    // The transitions overlap on purpose, so their order matters: with A and B on, F at 0.25 and G
    // set, the first two fail and G is entered, although the later one to A holds too.
    const std::string controller = R"({
        "parameters": [{"name": "A", "type": "Bool"}, {"name": "B", "type": "Bool"},
                       {"name": "F", "type": "Float"}, {"name": "G", "type": "Trigger"}],
        "layers": [{"name": "L", "states": [{"name": "Start"}, {"name": "NotAButB"},
                                            {"name": "FAndBoth"}, {"name": "G"}, {"name": "A"}],
            "anyStateTransitions": [
                {"to": "NotAButB", "conditions": [{"parameter": "A", "mode": "IfNot"},
                                                  {"parameter": "B", "mode": "If"}]},
                {"to": "FAndBoth", "conditions": [{"parameter": "F", "mode": "Greater",
                                                   "threshold": 0.5},
                                                  {"parameter": "A", "mode": "If"},
                                                  {"parameter": "B", "mode": "If"}]},
                {"to": "G", "conditions": [{"parameter": "G", "mode": "If"}]},
                {"to": "A", "conditions": [{"parameter": "A", "mode": "If"}]}]}]})";
    struct Case {
        bool a, b;
        float f;
        bool g;
        const char* enters;
    };
    // Values for A, B, F and G, then the state expected after one update. Start means that no
    // transition passed.
    const Case cases[] = {
        {false, true, 0, false, "NotAButB"},   {true, true, 0.75f, false, "FAndBoth"},
        {true, false, 0.75f, false, "A"},      {true, true, 0.25f, false, "A"},
        {false, false, 0.75f, true, "G"},      {true, true, 0.25f, true, "G"},
        {false, false, 0.75f, false, "Start"}, {false, true, 0.75f, true, "NotAButB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("A ") + (c.a ? "on" : "off") + ", B " + (c.b ? "on" : "off") +
                     ", F " + std::to_string(c.f) + ", G " + (c.g ? "set" : "unset"));
        // Each row gets a new animator, so no state or unused trigger is carried over from the row
        // before.
        Animator& a = MakeInline(controller);
        a.SetBool("A", c.a);
        a.SetBool("B", c.b);
        a.SetFloat("F", c.f);
        if (c.g) a.SetTrigger("G");
        a.Advance(kFrame);
        EXPECT_TRUE(IsCurrent(a, c.enters));
        // G reads as set afterwards only if the row set it and another transition won, as in the
        // last row, where NotAButB is entered first.
        EXPECT_EQ(a.GetBool("G"), c.g && std::string(c.enters) != "G")
            << "only the transition taken consumes its trigger";
    }
}

// Two layers with the same gated transitions, several on one bool; the second also has one
// that no bool gates, which must be taken while every gate is shut.
TEST_F(TransitionTest, AnyStateTransitionsSharingGatesOrHavingNonePassAsTheirConditionsSay) {
    // Shared by both layers. The first and third entries can never hold together, as one needs A
    // on and the other off, while the second needs B and an F above 0.5.
    const std::string gated = R"(
        {"to": "ByA", "conditions": [{"parameter": "A", "mode": "If"}]},
        {"to": "ByBAndF", "conditions": [{"parameter": "B", "mode": "If"},
                                         {"parameter": "F", "mode": "Greater", "threshold": 0.5}]},
        {"to": "ByB", "conditions": [{"parameter": "B", "mode": "If"},
                                     {"parameter": "A", "mode": "IfNot"}]})";
    const std::string states = R"("states": [{"name": "Start"}, {"name": "ByA"},
        {"name": "ByBAndF"}, {"name": "ByB"}, {"name": "ByF"}])";
    // The JSON is put together from the fragments above. The layers differ only in the extra entry
    // to ByF at the end of the second one's list, which depends on F alone.
    Animator& a = MakeInline(R"({
        "parameters": [{"name": "A", "type": "Bool"}, {"name": "B", "type": "Bool"},
                       {"name": "F", "type": "Float"}],
        "layers": [{"name": "Gated", )" +
                             states + R"(, "anyStateTransitions": [)" + gated +
                             R"(]},
                   {"name": "Open", )" +
                             states + R"(, "anyStateTransitions": [)" + gated +
                             R"(, {"to": "ByF", "conditions": [{"parameter": "F", "mode": "Greater",
                                                   "threshold": 0.9}]}]}]})");
    struct Case {
        bool a, b;
        float f;
        const char* gatedEnters;
        const char* openEnters;
    };
    // The two expected states differ in one row: A and B off with F at 0.95, where only ByF can
    // pass. With B on and the same F, both layers enter ByBAndF, since it is listed before ByF.
    const Case cases[] = {
        {false, false, 0.0f, "Start", "Start"},     {false, false, 0.95f, "Start", "ByF"},
        {false, true, 0.75f, "ByBAndF", "ByBAndF"}, {false, true, 0.25f, "ByB", "ByB"},
        {true, true, 0.25f, "ByA", "ByA"},          {false, true, 0.95f, "ByBAndF", "ByBAndF"},
        {true, false, 0.95f, "ByA", "ByA"},         {false, false, 0.25f, "Start", "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("A ") + (c.a ? "on" : "off") + ", B " + (c.b ? "on" : "off") +
                     ", F " + std::to_string(c.f));
        // Back to Start first, so each row's transition starts from the same state.
        a.Play("Start", 0, 0.0f);
        // Both layers have a state named Start, so each is addressed by its index.
        a.Play("Start", 1, 0.0f);
        // The bools and F are cleared before this update; with the last row's values still set, an
        // any-state transition could lead straight out of Start again.
        a.SetBool("A", false);
        a.SetBool("B", false);
        a.SetFloat("F", 0.0f);
        a.Advance(kFrame);
        ASSERT_TRUE(IsCurrent(a, "Start", 0));
        ASSERT_TRUE(IsCurrent(a, "Start", 1));
        a.SetBool("A", c.a);
        a.SetBool("B", c.b);
        a.SetFloat("F", c.f);
        a.Advance(kFrame);
        // Gives the state a layer is in or heading for: the target while a blend runs, otherwise
        // the current state. The checks therefore do not depend on whether a transition takes
        // time.
        const auto entered = [&](int layer) {
            return a.IsInTransition(layer) ? a.GetNextAnimatorStateInfo(layer)
                                           : a.GetCurrentAnimatorStateInfo(layer);
        };
        EXPECT_TRUE(entered(0).IsName(c.gatedEnters));
        EXPECT_TRUE(entered(1).IsName(c.openEnters));
    }
}

// The blend from Idle to Jump lasts 0.25 s, so it stands at 0 in the frame it starts, at 0.5 one
// frame later, and is over in the third.
TEST_F(TransitionTest, CurrentIsTheSourceStateWithItsTagWhileTheTransitionRuns) {
    Animator& a = Make();
    a.SetTrigger("Jump");
    engine.Frame(kFrame);
    ASSERT_TRUE(a.IsInTransition(0));
    const AnimatorStateInfo current = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(current.IsName("Idle"));
    // A state answers to its plain name and also to the name with its layer in front.
    EXPECT_TRUE(current.IsName("Base Layer.Idle"));
    EXPECT_TRUE(current.IsTag("Movement"));
    EXPECT_FALSE(current.IsTag("ONFIRE"));
    EXPECT_EQ(a.GetNextAnimatorStateInfo(0).tagHash, Animator::StringToHash("ONFIRE"));
    EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.0f);

    engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.5f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsTag("Movement"));
    engine.Frame(kFrame);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsTag("ONFIRE"));
    // With no transition running there is no next state, and its info carries a name hash of 0.
    EXPECT_EQ(a.GetNextAnimatorStateInfo(0).shortNameHash, 0);
}

TEST_F(TransitionTest, PlayAndCrossFadeWaitForTheNextUpdate) {
    Animator& a = Make();
    // Layer -1 leaves it to the name to find the layer. The update that applies the Play also
    // advances the clip: 0.125 s of a 2 s clip is 0.0625, which gives 0.5625.
    a.Play("Dead", -1, 0.5f);
    EXPECT_TRUE(IsCurrent(a, "Idle"));
    engine.Frame(kFrame);
    EXPECT_TRUE(IsCurrent(a, "Dead"));
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f + kFrame / 2.0f);

    // The duration is in seconds here. The first frame starts the fade at progress 0, and the two
    // after it cover the 0.25 s.
    a.CrossFadeInFixedTime("Idle", 0.25f);
    EXPECT_FALSE(a.IsInTransition(0));
    engine.Frame(kFrame);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).duration, 0.25f);
    Frames(2, kFrame);
    EXPECT_TRUE(IsCurrent(a, "Idle"));

    // Changes the arms layer only; the base layer keeps playing Idle.
    a.Play("Block");  // found on the arms layer
    engine.Frame(kFrame);
    EXPECT_TRUE(IsCurrent(a, "Block", 1));
    EXPECT_TRUE(IsCurrent(a, "Idle", 0));
}

TEST_F(TransitionTest, ConditionModesCompareParametersWithThresholds) {
    struct Case {
        const char* type;
        const char* mode;
        const char* threshold;  // JSON, or "" for none
        const char* set;        // parameter value set before the update
        bool fires;
    };
    // Greater and Less are strict, so a value equal to its threshold does not fire. Int conditions
    // also have Equals and NotEqual, and bool conditions take no threshold.
    const Case cases[] = {
        {"Float", "Greater", "0.5", "0.75", true}, {"Float", "Greater", "0.5", "0.5", false},
        {"Float", "Less", "0.5", "0.25", true},    {"Float", "Less", "0.5", "0.5", false},
        {"Int", "Greater", "2", "3", true},        {"Int", "Less", "2", "2", false},
        {"Int", "Equals", "2", "2", true},         {"Int", "Equals", "2", "-2", false},
        {"Int", "NotEqual", "2", "1", true},       {"Int", "NotEqual", "2", "2", false},
        {"Bool", "If", "", "true", true},          {"Bool", "IfNot", "", "true", false},
        {"Bool", "IfNot", "", "false", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mode + " " + c.threshold + " with " + c.set);
        // The threshold key is left out altogether when the row has none, as it is for bools.
        const std::string threshold =
            *c.threshold ? std::string(R"(, "threshold": )") + c.threshold : "";
        Animator& a =
            MakeInline(std::string(R"({"parameters": [{"name": "P", "type": ")") + c.type +
                       R"("}], "layers": [{"name": "L", "states": [{"name": "A", "transitions": [
                {"to": "B", "conditions": [{"parameter": "P", "mode": ")" +
                       c.mode + "\"" + threshold + R"(}]}]}, {"name": "B"}]}]})");
        // The text is parsed as JSON, which tells true and false from numbers. Int and Float are
        // told apart by the declared type, so that the setter matches the parameter's kind.
        const nlohmann::json value = nlohmann::json::parse(c.set);
        if (value.is_boolean())
            a.SetBool("P", value.get<bool>());
        else if (std::string(c.type) == "Int")
            a.SetInteger("P", value.get<int>());
        else
            a.SetFloat("P", value.get<float>());
        a.Advance(kFrame);
        EXPECT_EQ(IsCurrent(a, "B"), c.fires);
    }
}

// With fixedDuration off, 0.25 means a quarter of the source clip. A lasts 2 s, so the blend takes
// 0.5 s, whatever the length of B.
TEST_F(TransitionTest, NormalisedDurationsCountInSourceClipLengths) {
    Animator& a = MakeInline(R"({
        "parameters": [{"name": "Go", "type": "Trigger"}],
        "layers": [{"name": "L", "states": [
            {"name": "A", "length": 2, "transitions": [{"to": "B", "duration": 0.25, "fixedDuration": false,
                "conditions": [{"parameter": "Go", "mode": "If"}]}]},
            {"name": "B", "length": 0.5}]}]})");
    a.SetTrigger("Go");
    a.Advance(kFrame);
    EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).duration, 0.5f);
    a.Advance(0.25f);
    EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.5f);
    // Ends the blend. B has been advancing since the blend began, so it has played 0.25 + 0.25 s
    // when it becomes current.
    a.Advance(0.25f);
    EXPECT_TRUE(IsCurrent(a, "B"));
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f)
        << "0.5 s of a 0.5 s clip";
}

}  // namespace
}  // namespace engine::testing
