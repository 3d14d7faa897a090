/*
 * Moves, masks, disables and forces renderers, then runs a frame, since that is when visibility is
 * worked out again and handlers are called. Tests therefore call engine.Frame() after a change and
 * before reading isVisible(). VisibilityLog records the calls in order, which shows that a handler
 * hears of changes and not of every frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using VisibilityTest = RenderFixture;

TEST_F(VisibilityTest, LeavingAndEnteringTheFrustumIsReportedOncePerChange) {
    MeshRenderer& box = Box({0, 0, 10});
    auto* heard = box.gameObject().AddComponent<VisibilityLog>();
    engine.Frame(0.02f);
    EXPECT_TRUE(box.isVisible());
    engine.Frame(0.02f);
    box.transform().SetPosition({0, 0, -10});  // behind the camera
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_FALSE(box.isVisible());
    box.transform().SetPosition({0, 0, 2000});  // beyond the far plane
    engine.Frame(0.02f);
    box.transform().SetPosition({40, 0, 10});  // off to the side
    engine.Frame(0.02f);
    box.transform().SetPosition({5, 0, 10});
    engine.Frame(0.02f);
    // The first frame gives "visible" and the move behind the camera "invisible". The far and
    // sideways places are also out of view, so they add nothing until x = 5 brings the box back.
    EXPECT_THAT(heard->heard, ElementsAre("visible", "invisible", "visible"));
}

TEST_F(VisibilityTest, WorldBoundsFollowTheObjectsPoseAndSize) {
    // With a length of 4 around z = -1 the box spans z from -3 to 1, so a test of the centre alone
    // would wrongly hide it.
    MeshRenderer& deep = Box({0, 0, -1});  // centre behind the camera, far end in front
    deep.SetLocalBounds(Bounds::FromCenterSize({0, 0, 0}, {1, 1, 4}));
    // Just left of the view; turned a quarter, its box grows enough to reach in.
    MeshRenderer& side = Box({-15, 0, 10});
    // Unturned it spans x from -17 to -13. Turned by 45 degrees, its world box has a half width of
    // 2 * (0.707 + 0.707), about 2.83, and reaches x = -12.17.
    side.SetLocalBounds(Bounds::FromCenterSize({0, 0, 0}, {4, 1, 4}));
    engine.Frame(0.02f);
    EXPECT_TRUE(deep.isVisible());
    EXPECT_FALSE(side.isVisible());
    side.transform().SetRotation(Quaternion::Euler(0, 45, 0));
    engine.Frame(0.02f);
    EXPECT_TRUE(side.isVisible());
    // Half the size brings the half width down to about 1.41, so the edge draws back to x = -13.59
    // though the box is still turned.
    side.transform().SetLocalScale({0.5f, 1, 0.5f});
    engine.Frame(0.02f);
    EXPECT_FALSE(side.isVisible());
}

TEST_F(VisibilityTest, CullingMaskDisabledRenderersAndNoCameraHideEverything) {
    MeshRenderer& box = Box({0, 0, 10});
    box.gameObject().SetLayer(5);
    engine.Frame(0.02f);
    ASSERT_TRUE(box.isVisible());

    camera->cullingMask = ~(1 << 5);
    engine.Frame(0.02f);
    EXPECT_FALSE(box.isVisible());
    // -1 sets every layer bit, so the disabled renderer is the one thing left to hide the box.
    camera->cullingMask = -1;
    box.SetEnabled(false);
    engine.Frame(0.02f);
    EXPECT_FALSE(box.isVisible());
    box.SetEnabled(true);
    camera->gameObject().SetActive(false);
    engine.Frame(0.02f);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(VisibilityTest, ForcedVisibilityOverridesTheCameraUntilReleased) {
    MeshRenderer& box = Box({0, 0, -10});
    auto* heard = box.gameObject().AddComponent<VisibilityLog>();
    box.ForceVisibility(true);
    engine.Frame(0.02f);
    EXPECT_TRUE(box.isVisible());
    box.transform().SetPosition({0, 0, 10});
    // The box now stands in view, so only the forced value can hide it.
    box.ForceVisibility(false);
    engine.Frame(0.02f);
    EXPECT_FALSE(box.isVisible());
    // An empty value hands the decision back to the camera, which sees the box.
    box.ForceVisibility(std::nullopt);
    engine.Frame(0.02f);
    EXPECT_TRUE(box.isVisible());
    EXPECT_THAT(heard->heard, ElementsAre("visible", "invisible", "visible"));
}

// Removes its own object at once, from inside the visibility pass that called it, so the pass must
// cope with a renderer vanishing under it.
struct DestroyOnSight : Component {
    void OnBecameVisible() override { gameObject().engine().DestroyImmediate(&gameObject()); }
};

TEST_F(VisibilityTest, DisabledComponentsHearNothingAndHandlersMayDestroyTheirObject) {
    MeshRenderer& box = Box({0, 0, 10});
    auto* quiet = box.gameObject().AddComponent<VisibilityLog>();
    quiet->SetEnabled(false);
    engine.Frame(0.02f);
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(quiet->heard.empty());

    Box({0, 0, 12}).gameObject().AddComponent<DestroyOnSight>();
    // Made after the one that destroys itself, so it shows whether the pass carries on.
    MeshRenderer& later = Box({1, 0, 10});
    engine.Frame(0.02f);
    EXPECT_TRUE(later.isVisible()) << "the pass goes on past the destroyed renderer";
    // The camera, box and later remain.
    EXPECT_EQ(engine.ObjectCount(), 3u);
    engine.Frame(0.02f);
    EXPECT_TRUE(later.isVisible());
}

}  // namespace
}  // namespace engine::testing
