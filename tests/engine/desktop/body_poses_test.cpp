#include <gmock/gmock.h>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/desktop/body_poses.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

TEST(BodyPoses, KeysAreSampledBetweenAndHeldBeyondTheirEnds) {
    std::string error;
    auto table = BodyPoses::Parse(nlohmann::json::parse(R"({"states": {"Wave": {"bones": {
        "RightHand": {"pivot": [0, 1, 0], "keys": [[0.5, 90, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 1]]}
    }}}})"),
                                  &error);
    ASSERT_TRUE(table) << error;
    const StatePose* wave = table->Find(Animator::StringToHash("Wave"));
    ASSERT_TRUE(wave);
    EXPECT_FALSE(table->Find(Animator::StringToHash("Idle")));
    const BonePose& hand = wave->bones.at(0);
    struct Case {
        float t, rx, oz;
    };
    for (const Case c : {Case{-1, 0, 1}, Case{0, 0, 1}, Case{0.25f, 45, 0.5f}, Case{0.5f, 90, 0},
                         Case{2, 90, 0}}) {
        Vector3 euler, offset;
        BodyPoses::Sample(hand, c.t, &euler, &offset);
        EXPECT_NEAR(euler.x, c.rx, 1e-4f) << c.t;
        EXPECT_NEAR(offset.z, c.oz, 1e-4f) << c.t;
    }
}

TEST(BodyPoses, AMalformedTableNamesTheStateAndBone) {
    std::string error;
    EXPECT_FALSE(BodyPoses::Parse(nlohmann::json::parse(R"({"states": {"Run": {"bones": {
        "LeftFoot": {"pivot": [0, 0, 0], "keys": [[0, 1, 2]]}}}}})"),
                                  &error));
    EXPECT_THAT(error, HasSubstr("'Run'"));
    EXPECT_THAT(error, HasSubstr("'LeftFoot'"));
    EXPECT_FALSE(BodyPoses::Parse(nlohmann::json::parse("[]"), &error));
}

// A bone's pose turns what hangs below it about the pivot; the anchors themselves stay.
TEST(PosedTransforms, ABonesPoseTurnsItsChildrenAboutThePivot) {
    Engine engine{EngineOptions{}};
    SceneObject& body = engine.CreateObject("Body");
    body.transform().SetPosition({10, 0, 0});
    SceneObject& arm = engine.CreateObject("Arm", &body.transform());
    arm.transform().SetLocalPosition({0, 1, 0});
    SceneObject& sword = engine.CreateObject("Sword", &arm.transform());
    sword.transform().SetLocalPosition({0, 0, 1});
    // Without an animator above them, objects are drawn where they stand.
    PosedTransforms plain(nullptr);
    plain.Begin();
    EXPECT_TRUE(Vector3::Approximately(plain.WorldOf(sword.transform()).MultiplyPoint({0, 0, 0}),
                                       {10, 1, 1}, 1e-4f));

    // An animator playing "Raise": its "RightHand" bone, the arm, turns 90 degrees about x
    // around a pivot one unit below it (held at the end of the keys).
    std::string error;
    auto controller = AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [], "layers": [{"name": "Base Layer",
            "defaultState": "Raise", "states": [{"name": "Raise", "length": 1.0}]}]})"),
        "Test", "test", &error);
    ASSERT_TRUE(controller) << error;
    Animator& animator = *body.AddComponent<Animator>();
    animator.SetBonePath("RightHand", "Arm");
    animator.SetRuntimeAnimatorController(controller);
    animator.Advance(0.5f);
    auto table = BodyPoses::Parse(nlohmann::json::parse(R"({"states": {"Raise": {"bones": {
        "RightHand": {"pivot": [0, -1, 0], "keys": [[0, 90, 0, 0, 0, 0, 0]]}}}}})"),
                                  &error);
    ASSERT_TRUE(table) << error;
    PosedTransforms posed(&*table);
    posed.Begin();
    // The sword, one unit ahead of the arm, swings about the pivot at the body's foot:
    // (0, 1, 1) from the pivot turns to (0, -1, 1).
    const Vector3 drawn = posed.WorldOf(sword.transform()).MultiplyPoint({0, 0, 0});
    EXPECT_TRUE(Vector3::Approximately(drawn, {10, -1, 1}, 1e-3f))
        << drawn.x << " " << drawn.y << " " << drawn.z;
    EXPECT_TRUE(Vector3::Approximately(sword.transform().position(), {10, 1, 1}, 1e-5f))
        << "the game's own transforms stay";
}

}  // namespace
}  // namespace engine
