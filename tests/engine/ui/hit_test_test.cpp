/*
 * Checks which widget a screen point hits. Most tests build overlapping or oddly placed widgets,
 * turn root units into pixels with Screen() and ask UIRaycast directly, with no frame in between,
 * so a change to a widget, panel, camera or screen size must show in the very next query. The last
 * test goes through whole taps instead, to show that the widget which wins the hit is also the one
 * that gets the events.
 */
#include <functional>

#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_raycast.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

struct DepthCase {
    const char* name;
    int panelA, depthA, panelB, depthB;
    const char* winner;
};

class HitDepth : public UIFixture, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(HitDepth, TopWidgetByPanelThenDepthThenDrawOrder) {
    const DepthCase& c = GetParam();
    // Gives each widget a panel of its own under the root, so panel depth and widget depth can be
    // set apart from each other.
    auto panel = [&](const char* name, int depth) {
        SceneObject& o = engine.CreateObject(name, &root->transform());
        o.AddComponent<UIPanel>()->SetDepth(depth);
        return &o.transform();
    };
    // A is made first, so B draws later; both cover the centre.
    Pressable("A", {0, 0}, {200, 200}, c.depthA, panel("PanelA", c.panelA));
    // A spans x -100..100 and B spans -50..150, so the point (10, 10) lies in both and only the
    // ordering decides.
    Pressable("B", {50, 0}, {200, 200}, c.depthB, panel("PanelB", c.panelB));
    SceneObject* hit = UIRaycast(engine, Screen({10, 10}));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), c.winner);
}

// Panel depth is compared first: panel 2 beats panel 1 although the widgets stand at 0 and 99.
// With equal panels the higher widget depth wins, so -1 beats -2, and a full tie goes to B, which
// was made later.
INSTANTIATE_TEST_SUITE_P(Order, HitDepth,
                         ::testing::Values(DepthCase{"HigherDepth", 0, 5, 0, 1, "A"},
                                           DepthCase{"LowerDepth", 0, 1, 0, 5, "B"},
                                           DepthCase{"TieGoesToLaterDrawn", 0, 3, 0, 3, "B"},
                                           DepthCase{"PanelBeatsWidgetDepth", 2, 0, 1, 99, "A"},
                                           DepthCase{"NegativeDepths", 0, -1, 0, -2, "A"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIFixture, PointsOutsideEveryRectHitNothingAndEdgesCount) {
    Pressable("Box", {100, 0}, {100, 50});  // x 50..150, y -25..25
    EXPECT_EQ(UIRaycast(engine, Screen({49, 0})), nullptr);
    // This is the exact top left corner, and it counts. One unit further left (49), or one above
    // the top edge (26), misses.
    EXPECT_NE(UIRaycast(engine, Screen({50, 25})), nullptr);
    EXPECT_EQ(UIRaycast(engine, Screen({100, 26})), nullptr);
}

TEST_F(UIFixture, PivotAndParentScalePlaceTheRect) {
    SceneObject& holder = engine.CreateObject("Holder", &root->transform());
    // The scale acts on both the offset and the size: position 10 becomes 20, and 50 x 20 becomes
    // 100 x 40.
    holder.transform().SetLocalScale({2, 2, 1});
    UIWidget* w = Widget("Corner", {10, 10}, {50, 20}, 0, &holder.transform());
    w->SetPivot({0, 0});  // grows right and up from (20, 20) in root units, to (120, 60)
    w->AddComponent<UICollider>();
    EXPECT_EQ(UIRaycast(engine, Screen({19, 30})), nullptr);
    // With a centred pivot the rect would be x -30..70 and y 0..40, so this point would miss and
    // the one at (19, 30) would hit.
    EXPECT_NE(UIRaycast(engine, Screen({119, 59})), nullptr);
    EXPECT_EQ(UIRaycast(engine, Screen({121, 30})), nullptr);
}

// One way of taking the top widget out of the hit test; `change` is called once, after the top
// widget has been shown to win.
struct PassCase {
    const char* name;
    std::function<void(UIFixture&, UIWidget& top)> change;
};

class TopIgnoresThePointer : public UIFixture, public ::testing::WithParamInterface<PassCase> {};

// Each change leaves the top widget in place but out of the hit test, so the one below wins.
TEST_P(TopIgnoresThePointer, TheWidgetBelowTakesTheHit) {
    Pressable("Below", {0, 0}, {300, 300}, 0);
    SceneObject& holder = engine.CreateObject("Holder", &root->transform());
    holder.AddComponent<UIPanel>();
    // Top sits in the holder's panel, so the cases that change w.panel() reach it without touching
    // Below.
    Probe* top = Pressable("Top", {0, 0}, {300, 300}, 10, &holder.transform());
    // Without this check, Below could win because of a faulty setup and the case would prove
    // nothing.
    ASSERT_EQ(UIRaycast(engine, Screen({0, 0}))->name(), "Top");
    GetParam().change(*this, *top->GetComponent<UIWidget>());
    SceneObject* hit = UIRaycast(engine, Screen({0, 0}));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Below");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TopIgnoresThePointer,
    ::testing::Values(
        PassCase{"ColliderOff",
                 [](UIFixture&, UIWidget& w) { w.GetComponent<UICollider>()->SetEnabled(false); }},
        PassCase{"Inactive", [](UIFixture&, UIWidget& w) { w.gameObject().SetActive(false); }},
        PassCase{"Transparent", [](UIFixture&, UIWidget& w) { w.SetAlpha(0); }},
        PassCase{"PanelTransparent", [](UIFixture&, UIWidget& w) { w.panel()->SetAlpha(0); }},
        PassCase{"PanelDisabled", [](UIFixture&, UIWidget& w) { w.panel()->SetEnabled(false); }},
        PassCase{"ClippedAway",
                 [](UIFixture&, UIWidget& w) {
                     w.panel()->SetClipping(true);
                     // The region is given by centre and size, so it spans x 450..550 and leaves
                     // out the origin, where the point lands.
                     w.panel()->SetClipRect({500, 0}, {100, 100});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIFixture, ADisabledUICameraTurnsItsRootDeaf) {
    Pressable("Button", {0, 0}, {100, 100});
    UICamera* camera = root->AddComponent<UICamera>();
    EXPECT_NE(UIRaycast(engine, Screen({0, 0})), nullptr);
    // The button itself stays active with its collider on; the camera alone makes the query come
    // back null.
    camera->SetEnabled(false);
    EXPECT_EQ(UIRaycast(engine, Screen({0, 0})), nullptr);
}

TEST_F(UIFixture, AFullScreenBlockerSwallowsTouchesUntilItsColliderGoesOff) {
    Probe* button = Pressable("Button", {300, 200}, {100, 50}, 1);
    // The 1 x 1 size is replaced by the full-screen setting on the next line. Depth 50 puts the
    // blocker above the button at 1.
    UIWidget* blocker = Widget("Blocker", {0, 0}, {1, 1}, 50);
    blocker->SetFullScreen(true);
    blocker->AddComponent<UICollider>();
    Probe* swallowed = blocker->AddComponent<Probe>();

    Tap({300, 200});
    EXPECT_TRUE(button->events.empty());
    EXPECT_EQ(swallowed->events, (std::vector<std::string>{"select", "press", "release", "click"}));
    // The blocker covers the corners of a screen wider than the reference, too.
    engine.platform().width = 2560;
    // A raw pixel, not a Screen() point: on a 2560-wide screen it is about 1279 units left of the
    // centre, well past the 960 of the reference.
    EXPECT_EQ(UIRaycast(engine, {1, 1}), &blocker->gameObject());

    blocker->GetComponent<UICollider>()->SetEnabled(false);
    engine.platform().width = 1920;
    // The same tap as before now reaches the button, so the collider alone made the blocker take
    // it.
    Tap({300, 200});
    EXPECT_EQ(button->events, (std::vector<std::string>{"select", "press", "release", "click"}));
}

}  // namespace
}  // namespace engine::testing
