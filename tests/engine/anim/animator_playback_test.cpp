/*
 * Checks what an animator gives out while its clips run: root motion, clip events, state hooks and
 * inverse kinematics passes, and which clock and culling mode let it run at all. Bodies step time
 * either with whole engine frames, which also run physics steps and the render phase, or with
 * Advance on the animator alone. Results are read from handlers, from the small receiver
 * components below or from the state's normalised time, which grows by frame time divided by clip
 * length. Handlers capture locals of the test body by reference, so no update may run after those
 * locals are gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "anim_fixture.h"
#include "engine/anim/animator_receivers.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/rendering.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using PlaybackTest = AnimFixture;

// An eighth of a second is exact in binary, and eight such frames make one loop of a 1 s clip, so
// the expected times below can be counted in frames.
constexpr float kFrame = 0.125f;

// Adds up the root motion an animator hands to a component on its own object. Each new turn
// multiplies from the left, so it applies after those gathered so far. The call count tells
// updates that brought motion from those that did not.
class MotionRecorder : public Component, public RootMotionReceiver {
public:
    void ApplyRootMotion(const Vector3& delta, const Quaternion& turn) override {
        moved += delta;
        turned = turn * turned;
        ++calls;
    }
    Vector3 moved;
    Quaternion turned;
    int calls = 0;
};

// Keeps event names in order of arrival, so that delivery to a component can be compared with the
// animator's onAnimationEvent signal.
class EventListener : public Component, public AnimationEventReceiver {
public:
    void OnAnimationEvent(const std::string& name) override { heard.push_back(name); }
    std::vector<std::string> heard;
};

// The clip's motion is local to the object, so after a 90 degree turn about y it comes out along
// x. At normal pace a frame covers 2 m * 0.125 = 0.25 m, which is the delta expected after four
// frames.
TEST_F(PlaybackTest, RootMotionMovesTheTransformAlongItsFacing) {
    Animator& a = Make();
    a.applyRootMotion = true;
    a.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
    a.SetBool("Run", true);
    engine.Frame(kFrame);  // Idle -> Run, not yet advanced
    ASSERT_TRUE(IsCurrent(a, "Run"));
    Frames(4, kFrame);  // half a loop: 1 m of the 2 m curve
    EXPECT_TRUE(Vector3::Approximately(a.transform().position(), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(Vector3::Approximately(a.deltaPosition(), {0.25f, 0, 0}, 1e-5f));

    a.SetFloat("RunRate", 2.0f);  // the state's speed parameter doubles the pace
    // At double pace each frame covers 0.5 m, so two frames lead from 1 m to 2 m and finish
    // exactly at the end of the loop.
    Frames(2, kFrame);
    EXPECT_TRUE(Vector3::Approximately(a.transform().position(), {2, 0, 0}, 1e-5f));

    a.applyRootMotion = false;
    // This update begins at the loop's seam, and its delta must still be a plain 0.5 m, not a jump
    // back to the start of the curve.
    engine.Frame(kFrame);
    EXPECT_TRUE(Vector3::Approximately(a.transform().position(), {2, 0, 0}, 1e-5f));
    EXPECT_TRUE(Vector3::Approximately(a.deltaPosition(), {0.5f, 0, 0}, 1e-5f)) << "still reported";
}

TEST_F(PlaybackTest, RootMotionGoesToAnEnabledReceiverInsteadOfTheTransform) {
    Animator& a = Make();
    a.applyRootMotion = true;
    auto* receiver = a.gameObject().AddComponent<MotionRecorder>();
    a.Play("Turn");  // 0.5 s, non-looping: 90 degrees and 1 m sideways
    // The clip fills four frames; the last two of the six bring no motion and therefore no call.
    Frames(6, kFrame);
    EXPECT_EQ(a.transform().position(), Vector3::zero());
    EXPECT_TRUE(Vector3::Approximately(receiver->moved, {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(Quaternion::Approximately(receiver->turned, Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(receiver->calls, 4) << "updates without motion hand nothing over";

    // A disabled receiver is passed over, so the transform takes the motion itself. It was left
    // unturned by the first run, hence exactly 90 degrees after the second. Starting at time 0
    // makes the whole clip run again.
    receiver->SetEnabled(false);
    a.Play("Turn", 0, 0.0f);
    Frames(5, kFrame);
    EXPECT_TRUE(Quaternion::Approximately(a.transform().rotation(), Quaternion::Euler(0, 90, 0)));
}

TEST_F(PlaybackTest, ClipEventsArriveOncePerLoopWhateverTheStep) {
    // The first step meets at most one event per update, 0.3 does not divide the loop evenly, and
    // 1.0 crosses both events in one update and must still raise them in clip order.
    for (float dt : {0.125f, 0.3f, 1.0f}) {
        SCOPED_TRACE(dt);
        Animator& a = Make();
        auto* listener = a.gameObject().AddComponent<EventListener>();
        std::vector<std::string> raised;
        a.onAnimationEvent += [&](const std::string& name) { raised.push_back(name); };
        // Two loops of the 1 s idle clip (StepR at 0.25, StepL at 0.75), plus a little.
        for (float t = dt; t <= 2.1f; t += dt) a.Advance(dt);
        EXPECT_THAT(raised, ElementsAre("StepR", "StepL", "StepR", "StepL"));
        EXPECT_EQ(listener->heard, raised);
        // The handler refers to this round's vector, so the animator is given up before the vector
        // goes out of scope.
        engine.Destroy(&a.gameObject());
    }
}

// An event at time 0 belongs to the first step although nothing was crossed to reach it. Where two
// loops meet, at 1 s, End comes before the next Begin, and neither is raised twice.
TEST_F(PlaybackTest, EventsAtTheStartOfAClipAreNotLost) {
    Animator& a = MakeInline(R"({"layers": [{"name": "L", "states": [
        {"name": "A", "loop": true, "events": [{"name": "Begin", "time": 0}, {"name": "End", "time": 1}]}]}]})");
    std::vector<std::string> raised;
    a.onAnimationEvent += [&](const std::string& name) { raised.push_back(name); };
    a.Advance(0.5f);
    EXPECT_THAT(raised, ElementsAre("Begin"));
    a.Advance(0.5f);
    a.Advance(0.5f);
    EXPECT_THAT(raised, ElementsAre("Begin", "End", "Begin"));
}

TEST_F(PlaybackTest, EventsStayBoundedWhateverTheSpeedParameterDrivesTheTimeTo) {
    // Even the smallest of these asks for billions of loops a step: 1e6 * 1000 / 0.001 is 1e12
    // loops a second. With 3e38 the product with the state's speed of 1000 is beyond the range of
    // a float, and negative values run the clip backwards.
    const float speeds[] = {1e6f, 1e30f, -1e30f, 3e38f, -3e38f};
    for (const float speed : speeds) {
        SCOPED_TRACE(speed);
        Animator& a = MakeInline(R"({"parameters": [{"name": "S", "type": "Float", "default": 1}],
            "layers": [{"name": "L", "states": [{"name": "A", "loop": true, "length": 0.001,
            "speed": 1000, "speedParameter": "S", "events": [{"name": "Tick", "time": 0.5}]}]}]})");
        int raised = 0;
        a.onAnimationEvent += [&](const std::string&) { ++raised; };
        a.SetFloat("S", speed);
        // Several steps are taken because the time left behind by one extreme step is where the
        // next one starts.
        for (int i = 0; i < 4; ++i) {
            const int before = raised;
            a.Advance(1.0f / 60.0f);
            EXPECT_LE(raised - before, 64);  // one event a loop, at most 64 loops a step
        }
    }
}

TEST_F(PlaybackTest, HandlersMayDestroyTheAnimatedObjectMidUpdate) {
    Animator& a = Make();
    int ikPasses = 0;
    a.onAnimatorIK += [&](int) { ++ikPasses; };
    // Ends the animator from inside its own update. The reference a must not be used once Advance
    // returns, so the checks below ask only the engine and a local counter.
    a.onAnimationEvent += [&](const std::string&) { engine.DestroyImmediate(&a.gameObject()); };
    a.Advance(1.0f);  // crosses both step events; the first one ends the object
    EXPECT_EQ(engine.ObjectCount(), 0u);
    EXPECT_EQ(ikPasses, 0) << "nothing runs on a destroyed animator";
}

TEST_F(PlaybackTest, StateHooksRunOnEnterUpdateAndExitByNameTagOrBehaviour) {
    Animator& a = Make();
    std::vector<std::string> journal;
    // Builds a hook that records label, layer and normalised time cut to four characters, such as
    // 1.25. The label is captured by value because the returned hook outlives this call's
    // parameter.
    auto note = [&journal](std::string what) {
        return [&journal, what](Animator&, const AnimatorStateInfo& info, int layer) {
            journal.push_back(what + "@" + std::to_string(layer) + ":" +
                              std::to_string(info.normalizedTime).substr(0, 4));
        };
    };
    // ONFIRE is a tag, not a state name. Jump carries it on the base layer and Block on the arms
    // layer, so this one hook reports both, told apart by the layer number.
    a.AddStateHook("ONFIRE", {note("enter fire"), nullptr, note("exit fire")});
    const int idle = a.AddStateHook("Idle", {note("enter idle"), nullptr, nullptr});
    // Shared hooks are registered once by behaviour name and run for every animator.
    engine.System<Animators>().AddStateHook(
        "StreamSync", {nullptr, [](Animator& an, const AnimatorStateInfo& info, int) {
                           an.SetFloat("Speed", info.normalizedTime);
                       }});

    engine.Frame(kFrame);
    EXPECT_THAT(journal, ElementsAre("enter idle@0:0.00"));
    // With this hook gone, the later return to Idle leaves no entry in the journal.
    a.RemoveStateHook(idle);
    a.Play("Jump");
    // Jump gains 0.25 a frame, reaches 1 on the fourth and blends out during the fifth, so its
    // exit is reported at 1.25.
    Frames(5, kFrame);  // Jump plays to its exit time and blends back to Idle
    EXPECT_THAT(journal, ElementsAre("enter idle@0:0.00", "enter fire@0:0.00", "exit fire@0:1.25"));
    a.Play("Block");
    engine.Frame(kFrame);
    EXPECT_EQ(journal.back(), "enter fire@1:0.00");

    // Turn lasts 0.5 s, so two frames of 0.125 s bring it to 0.5.
    a.Play("Turn");
    Frames(2, kFrame);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f)
        << "the behaviour's update wrote Turn's normalised time";
}

TEST_F(PlaybackTest, InverseKinematicsPassRunsPerFlaggedLayerAndStoresGoals) {
    Animator& a = Make();
    SceneObject& foot = engine.CreateObject("Foot.L", &a.transform());
    foot.transform().SetLocalPosition({-0.2f, 0.1f, 0});
    SceneObject& head = engine.CreateObject("HeadBone", &foot.transform());
    // Bone paths are relative to the animator's object. A bone that was given no path, like
    // RightHand, comes back as null.
    a.SetBonePath("Head", "Foot.L/HeadBone");
    a.SetBonePath("LeftFoot", "Foot.L");
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::Head), &head.transform());
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::RightHand), nullptr);

    std::vector<int> layers;
    Vector3 goalAtPass;
    a.onAnimatorIK += [&](int layer) {
        layers.push_back(layer);
        goalAtPass = a.GetIKPosition(AvatarIKGoal::LeftFoot);
        // Moves the goal away from its anchor on purpose. If the change carried over into the next
        // pass, the second frame would start at y 0 and end at -0.1 instead of 0.
        a.SetIKPosition(AvatarIKGoal::LeftFoot, goalAtPass + Vector3(0, -0.1f, 0));
        a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 0.6f);
        // Only three weights are passed; the last two in the expected LookAtWeights, 0 and 0.5,
        // are the defaults.
        a.SetLookAtWeight(0.99f, 0.25f, 0.85f);
        a.SetLookAtPosition({0, 1.6f, 10});
    };
    Frames(2, kFrame);
    EXPECT_THAT(layers, ElementsAre(0, 0)) << "the arms layer has no IK pass";
    EXPECT_TRUE(Vector3::Approximately(goalAtPass, {-0.2f, 0.1f, 0}))
        << "each pass starts the goal at its anchor";
    EXPECT_TRUE(Vector3::Approximately(a.GetIKPosition(AvatarIKGoal::LeftFoot), {-0.2f, 0, 0}));
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0.6f);
    EXPECT_EQ(a.GetLookAtWeights(), (LookAtWeights{0.99f, 0.25f, 0.85f, 0.0f, 0.5f}));
    EXPECT_EQ(a.GetLookAtPosition(), Vector3(0, 1.6f, 10));
}

TEST_F(PlaybackTest, UpdateModesPickTheirClockAndPhase) {
    engine.time().timeScale = 0.5f;
    struct Case {
        AnimatorUpdateMode mode;
        float expected;  // normalised time of the 1 s clip after one 0.25 s frame
    };
    // Half time scale turns the 0.25 s frame into 0.125 s of scaled time. Physics mode fits six
    // whole 0.02 s steps into that, 0.12 s, and the remaining 0.005 s is not played yet.
    const Case cases[] = {{AnimatorUpdateMode::Normal, 0.125f},
                          {AnimatorUpdateMode::UnscaledTime, 0.25f},
                          {AnimatorUpdateMode::AnimatePhysics, 0.12f}};  // six 0.02 s steps
    std::vector<Animator*> animators;
    for (const Case& c : cases) {
        Animator& a = Make();
        a.updateMode = c.mode;
        animators.push_back(&a);
    }
    int physicsSteps = 0;
    // The last animator is the physics one. Its IK handler runs once per update, so counting the
    // calls made inside a fixed step counts its updates there.
    animators.back()->onAnimatorIK +=
        [&](int) { physicsSteps += engine.time().inFixedStep ? 1 : 0; };
    engine.Frame(0.25f);
    for (size_t i = 0; i < animators.size(); ++i)
        EXPECT_NEAR(animators[i]->GetCurrentAnimatorStateInfo(0).normalizedTime, cases[i].expected,
                    1e-5f)
            << "case " << i;
    EXPECT_EQ(physicsSteps, 6) << "physics-mode animators update inside the physics steps";
}

TEST_F(PlaybackTest, CullingFollowsTheRenderersUnderTheAnimator) {
    Animator& a = Make();
    SceneObject& mesh = engine.CreateObject("Mesh", &a.transform());
    auto* renderer = mesh.AddComponent<MeshRenderer>();
    renderer->ForceVisibility(false);
    int ikPasses = 0;
    a.onAnimatorIK += [&](int) { ++ikPasses; };

    // Normalised time shows whether the state machine ran, and the IK count shows whether the rest
    // of the update did. CullCompletely stops both while nothing is visible, CullUpdateTransforms
    // only the second.
    a.cullingMode = AnimatorCullingMode::CullCompletely;
    Frames(2, kFrame);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << "off screen: frozen";

    a.cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, kFrame)
        << "the state machine runs";
    EXPECT_EQ(ikPasses, 0);

    renderer->ForceVisibility(true);
    engine.Frame(kFrame);  // visibility is found in the render phase, after the animators
    EXPECT_EQ(ikPasses, 0);
    engine.Frame(kFrame);
    EXPECT_EQ(ikPasses, 1);

    a.cullingMode = AnimatorCullingMode::CullCompletely;
    engine.Frame(kFrame);
    // Four of the six frames so far advanced the clip: three under CullUpdateTransforms and this
    // one, because the renderer is visible now.
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 4 * kFrame);
}

// What culling sees must follow every change below the animator, asked again after each:
// the renderers found under it are kept between updates.
TEST_F(PlaybackTest, VisibleRenderersFollowChangesBelowTheAnimator) {
    Animator& a = Make();
    SceneObject& arm = engine.CreateObject("Arm", &a.transform());
    SceneObject& hand = engine.CreateObject("Hand", &arm.transform());
    SceneObject& other = engine.CreateObject("Elsewhere");
    Rendering& rendering = engine.System<Rendering>();
    MeshRenderer* shown = nullptr;
    // Adds a visible renderer and remembers it in shown for the steps that hide or destroy it. No
    // frame runs in this test, so visibility has to be refreshed by hand.
    auto show = [&](SceneObject& on) {
        shown = on.AddComponent<MeshRenderer>();
        shown->ForceVisibility(true);
        rendering.UpdateVisibility();
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        bool visible;
    };
    // The steps run in order on the same objects, each starting from what the one before left. For
    // example, moving the hand away gives false only because the renderer on the animator's own
    // object was hidden earlier.
    const std::vector<Step> steps = {
        {"nothing is drawn", [] {}, false},
        {"a visible renderer two levels down", [&] { show(hand); }, true},
        {"its parent deactivated", [&] { arm.SetActive(false); }, false},
        {"and active again", [&] { arm.SetActive(true); }, true},
        {"the renderer destroyed", [&] { engine.Destroy(shown); }, false},
        {"another one on the animator's own object", [&] { show(a.gameObject()); }, true},
        {"that one hidden by the camera",
         [&] {
             shown->ForceVisibility(false);
             rendering.UpdateVisibility();
         },
         false},
        {"one on the hand again", [&] { show(hand); }, true},
        {"the hand moved elsewhere", [&] { hand.transform().SetParent(&other.transform()); },
         false},
        {"and back", [&] { hand.transform().SetParent(&arm.transform()); }, true},
        {"the arm destroyed with the hand", [&] { engine.DestroyImmediate(&arm); }, false},
        {"a visible one added where nothing was cached", [&] { show(other); }, false},
        {"that object put under the animator", [&] { other.transform().SetParent(&a.transform()); },
         true},
        {"the animator's object deactivated", [&] { a.gameObject().SetActive(false); }, false},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(a.HasVisibleRenderer(), step.visible) << step.what;
    }
}

// Prepared once the body is whole, the list culling reads has room for every renderer under
// the animator, so the first culled update in the middle of play asks the heap for nothing;
// what culling sees is as before.
TEST_F(PlaybackTest, PreparedCullingHasRoomForEveryRendererBelowAndSeesTheSame) {
    Animator& a = Make();
    SceneObject& arm = engine.CreateObject("Arm", &a.transform());
    SceneObject& hand = engine.CreateObject("Hand", &arm.transform());
    // Five renderers on three objects: hand and arm hold two each, so the room must be counted by
    // component and not by object.
    for (SceneObject* on : {&a.gameObject(), &arm, &hand, &hand, &arm})
        on->AddComponent<MeshRenderer>();
    EXPECT_EQ(a.renderersRoom(), 0u) << "nothing asked yet";
    a.Prepare();
    EXPECT_GE(a.renderersRoom(), 5u);
    EXPECT_FALSE(a.HasVisibleRenderer());
    // Making one of the hand's two renderers visible is enough for the animator to count as seen.
    hand.GetComponent<MeshRenderer>()->ForceVisibility(true);
    engine.System<Rendering>().UpdateVisibility();
    EXPECT_TRUE(a.HasVisibleRenderer());
}

TEST_F(PlaybackTest, DisabledAnimatorsStandStill) {
    Animator& a = Make();
    a.SetEnabled(false);
    Frames(2, kFrame);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    a.SetEnabled(true);
    engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, kFrame);
    // Switching off and on again must leave the animator registered exactly once, or it would
    // advance twice a frame.
    EXPECT_EQ(engine.System<Animators>().count(), 1u);
}

}  // namespace
}  // namespace engine::testing
