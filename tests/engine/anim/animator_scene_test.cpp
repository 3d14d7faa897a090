/*
 * Loads whole scenes by name and checks that the fields in their data reach the animator, skinned
 * mesh, material and camera. The first scene is read back right after loading and then run for two
 * frames; the second carries a bad setting and must fail without leaving objects behind. LoadNow
 * finishes before it returns, so no frame is needed before the checks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/core/scenes.h"
#include "engine/render/camera.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;
using SceneTest = AnimFixture;

TEST_F(SceneTest, ScenesSetUpAnimatorsRenderersAndCamerasFromTheirFields) {
    std::string error;
    ASSERT_TRUE(engine.scenes().LoadNow("AnimatedHero", &error)) << error;
    auto* a = engine.Find("Hero")->GetComponent<Animator>();
    ASSERT_TRUE(a->isInitialized()) << "the controller is read by name when the scene wakes";
    EXPECT_TRUE(IsCurrent(*a, "Idle"));
    EXPECT_TRUE(a->applyRootMotion);
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::AnimatePhysics);
    EXPECT_EQ(a->cullingMode, AnimatorCullingMode::CullUpdateTransforms);
    SceneObject* skull = engine.Find("Hero/Body/Neck/Skull");
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Head), &skull->transform());

    auto* body = engine.Find("Hero/Body")->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(body->sharedMesh(), "head_male");
    // A weight above 100 is kept as written, not clamped, and an index without a weight reads as
    // 0.
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(1), 120.0f);
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(2), 0.0f);
    ASSERT_TRUE(body->sharedMaterial());
    EXPECT_EQ(body->sharedMaterial()->GetFloat("_RimWidth"), 15.0f);
    EXPECT_EQ(body->localBounds(), Bounds::FromCenterSize({0, 1, 0}, {1, 2, 1}));

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 43.0f);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);

    // Physics mode: five 0.02 s steps per 0.1 s frame, whether or not the body is seen.
    Frames(2, 0.1f);
    // Two frames of 0.1 s give ten steps of 0.02 s, so a 1 s clip stands at 0.2. The tolerance
    // leaves room for rounding, as neither number is exact in binary.
    EXPECT_TRUE(body->isVisible());
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);
}

TEST_F(SceneTest, AnUnknownSettingNamesTheFileAndFieldAndBuildsNothing) {
    std::string error;
    // The message has to lead to the mistake by itself: it holds the file, the field and the
    // accepted values. The hero must not exist afterwards, not even without its animator.
    EXPECT_FALSE(engine.scenes().LoadNow("BadAnimator", &error));
    EXPECT_THAT(error, HasSubstr("scenes/BadAnimator.json"));
    EXPECT_THAT(error, HasSubstr("'updateMode'"));
    EXPECT_THAT(
        error,
        HasSubstr("expected an update mode: \"Normal\", \"AnimatePhysics\", \"UnscaledTime\""));
    EXPECT_EQ(engine.Find("Hero"), nullptr);
}

}  // namespace
}  // namespace engine::testing
