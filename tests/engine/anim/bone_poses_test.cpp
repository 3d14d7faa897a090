// A state's bone curves move the nodes below the animator away from where they rest, blend
// into the next state's over a transition, and leave them at rest when nothing moves them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/core/transform.h"

namespace engine::testing {
namespace {

using BonePosesTest = AnimFixture;

// Idle moves nothing; Swing carries the hand forward and turns it about up, over its clip of
// 1 s; a trigger cuts from Idle into Swing at once, or over 0.5 s.
constexpr const char* kSwinging = R"({
    "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Fade", "type": "Trigger"},
                   {"name": "Other", "type": "Trigger"}],
    "layers": [{"name": "Base", "states": [
        {"name": "Idle", "loop": true},
        {"name": "Swing", "length": 1,
         "bones": [{"path": "Spine/Hand", "z": [[0, 0, 0, 0], [1, 1, 0, 0]],
                    "yaw": [[0, 0, 0, 0], [1, 90, 0, 0]]},
                   {"path": "Spine/Missing", "x": [[0, 5], [1, 5]]}],
         "transitions": [{"to": "Idle", "exitTime": 1.0}]}],
        "anyStateTransitions": [
            {"to": "Swing", "conditions": [{"parameter": "Go", "mode": "If"}]},
            {"to": "Swing", "duration": 0.5,
             "conditions": [{"parameter": "Fade", "mode": "If"}]}]}]})";

struct Rig {
    Transform* hand;
    Vector3 restPosition{0.45f, 0, 0.1f};
    Quaternion restRotation = Quaternion::Euler(0, 0, 20);
};

Rig MakeRig(Engine& engine, Animator& animator) {
    SceneObject& spine = engine.CreateObject("Spine", &animator.transform());
    SceneObject& hand = engine.CreateObject("Hand", &spine.transform());
    Rig rig{&hand.transform()};
    hand.transform().SetLocalPosition(rig.restPosition);
    hand.transform().SetLocalRotation(rig.restRotation);
    return rig;
}

bool Near(const Vector3& a, const Vector3& b) {
    return Vector3::Distance(a, b) < 1e-3f;
}
bool Near(const Quaternion& a, const Quaternion& b) {
    return Quaternion::Angle(a, b) < 0.05f;
}

TEST_F(BonePosesTest, AStateMovesItsBonesFromRestAndLeavesThemAtRestAfterwards) {
    Animator& a = MakeInline(kSwinging);
    const Rig rig = MakeRig(engine, a);
    Frames(2, 0.1f);
    EXPECT_TRUE(Near(rig.hand->localPosition(), rig.restPosition));
    a.SetTrigger("Go");
    Frames(6, 0.1f);  // the cut, then half of the clip
    ASSERT_TRUE(IsCurrent(a, "Swing"));
    const float t = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    ASSERT_GT(t, 0.3f);
    ASSERT_LT(t, 0.7f);
    const float z = rig.hand->localPosition().z - rig.restPosition.z;
    EXPECT_GT(z, 0.05f);
    EXPECT_LT(z, 0.95f);
    EXPECT_FLOAT_EQ(rig.hand->localPosition().x, rig.restPosition.x);
    // Turned from the rest rotation, about up, by what the curve says there.
    const float yaw = 90.0f * z;
    EXPECT_TRUE(Near(rig.hand->localRotation(), rig.restRotation * Quaternion::Euler(0, yaw, 0)));
    Frames(10, 0.1f);
    ASSERT_TRUE(IsCurrent(a, "Idle"));
    EXPECT_TRUE(Near(rig.hand->localPosition(), rig.restPosition));
    EXPECT_TRUE(Near(rig.hand->localRotation(), rig.restRotation));
}

TEST_F(BonePosesTest, ATransitionBlendsTheBonesOfBothStates) {
    Animator& a = MakeInline(kSwinging);
    const Rig rig = MakeRig(engine, a);
    a.SetTrigger("Fade");
    Frames(3, 0.1f);
    ASSERT_TRUE(a.IsInTransition(0));
    const float blend = a.GetAnimatorTransitionInfo(0).normalizedTime;
    const float clip = a.GetNextAnimatorStateInfo(0).normalizedTime;
    ASSERT_GT(blend, 0.2f);
    ASSERT_LT(blend, 0.8f);
    // Idle holds the hand at rest, Swing where its eased curve is: the share of each.
    const float swing = clip * clip * (3 - 2 * clip);
    EXPECT_NEAR(rig.hand->localPosition().z - rig.restPosition.z, blend * swing, 1e-3f);
}

TEST_F(BonePosesTest, ANewControllerOrADisabledAnimatorPutsTheBonesBackAtRest) {
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "new controller");
        Animator& a = MakeInline(kSwinging);
        const Rig rig = MakeRig(engine, a);
        a.SetTrigger("Go");
        Frames(5, 0.1f);
        ASSERT_FALSE(Near(rig.hand->localPosition(), rig.restPosition));
        if (disable) {
            a.SetEnabled(false);
        } else {
            std::string error;
            a.SetRuntimeAnimatorController(AnimatorController::FromJson(
                nlohmann::json::parse(R"({"parameters": [], "layers": [{"name": "Base",
                    "states": [{"name": "Idle", "loop": true}]}]})"),
                "plain", "animators/plain.json", &error));
            Frames(2, 0.1f);
        }
        EXPECT_TRUE(Near(rig.hand->localPosition(), rig.restPosition));
        EXPECT_TRUE(Near(rig.hand->localRotation(), rig.restRotation));
        engine.Destroy(&a.gameObject());
        Frames(1, 0.1f);
    }
}

// Room for each node the base layer's states move, counted once however many states move
// it, and no node taken: a node is still taken at rest only when first moved.
TEST(BonePosesRoom, ReserveMakesRoomForEachNodeTheLayerMovesOnce) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> states;  // each state's bone paths
        size_t room;
    };
    const std::vector<Case> cases = {
        {"no state moves a bone", {{}, {}}, 0},
        {"one state, two bones", {{"Spine/Hand.R", "Spine/Hand.L"}}, 2},
        {"two states share the hand", {{"Spine/Hand.R"}, {}, {"Spine/Hand.R", "Spine"}}, 2},
    };
    for (const Case& c : cases) {
        AnimatorLayer layer;
        for (const std::vector<std::string>& paths : c.states) {
            AnimatorState state;
            for (const std::string& path : paths) {
                BoneCurves curves;
                curves.path = path;
                state.bones.push_back(curves);
            }
            layer.states.push_back(state);
        }
        BonePoses poses;
        poses.Reserve(layer);
        EXPECT_EQ(poses.capacity(), c.room) << c.what;
        EXPECT_TRUE(poses.empty()) << c.what;
    }
}

}  // namespace
}  // namespace engine::testing
