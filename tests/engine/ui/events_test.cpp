/*
 * Feeds touches and mouse input to the UI one frame at a time and compares the exact list of
 * events each widget's Probe has recorded. Input set on input() is delivered by the next Frame(),
 * so each step of a gesture needs a frame of its own. The tests cover the order of events in a
 * gesture, which widget owns a pointer once it is down, the pointer-over-UI flag, and looking up a
 * held pointer by its id.
 */
#include "ui_fixture.h"

namespace engine::testing {
namespace {

using Events = std::vector<std::string>;

// One gesture: each move is a step added to the last position, not a place on the screen, and
// `clicks` says whether letting go should still count as a click.
struct GestureCase {
    const char* name;
    bool mouse;
    std::vector<Vector2> moves;  // pixels, one frame each
    bool clicks;
};

class ClickOrDrag : public UIFixture, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(ClickOrDrag, ClickOnlyWhileThePointerStaysNearWhereItWentDown) {
    const GestureCase& c = GetParam();
    // The widget reaches 200 units each way from the centre, further than the moves of these cases
    // go, so a missing click comes from the distance moved and not from leaving the widget.
    Probe* probe = Pressable("Button", {0, 0}, {400, 400});
    Vector2 at = Screen({0, 0});
    if (c.mouse) {
        input().SetMousePosition(at);
        input().SetMouseButton(0, true);
    } else {
        input().BeginTouch(0, at);
    }
    Frame();
    for (const Vector2& m : c.moves) {
        at = at + m;
        c.mouse ? input().SetMousePosition(at) : input().MoveTouch(0, at);
        Frame();
    }
    c.mouse ? input().SetMouseButton(0, false) : input().EndTouch(0);
    Frame();
    Events expected = {"select", "press"};
    // A drag starts with the first move, even one short enough to click. The mouse move {6, 8}
    // gives select, press, dragstart, drag 6,8, dragend, release, click and then hover.
    if (!c.moves.empty()) expected.push_back("dragstart");
    for (const Vector2& m : c.moves)
        expected.push_back("drag " + std::to_string(int(m.x)) + "," + std::to_string(int(m.y)));
    if (!c.moves.empty()) expected.push_back("dragend");
    expected.push_back("release");
    if (c.clicks) expected.push_back("click");
    if (c.mouse) expected.push_back("hover");  // hover waits while a button is held
    EXPECT_EQ(probe->events, expected);
}

// A touch 40 pixels from its start still clicks (30 + 10) and one at 41 does not. For the mouse
// {6, 8} is a distance of 10 and clicks, while {9, 8} is about 12 and does not. TouchOutAndBack
// ends where it began but went 60 away, so the furthest point decides and not the last one.
INSTANTIATE_TEST_SUITE_P(
    Gestures, ClickOrDrag,
    ::testing::Values(GestureCase{"TouchStill", false, {}, true},
                      GestureCase{"TouchWithinThreshold", false, {{30, 0}, {10, 0}}, true},
                      GestureCase{"TouchPastThreshold", false, {{30, 0}, {11, 0}}, false},
                      GestureCase{"TouchOutAndBack", false, {{0, 60}, {0, -60}}, false},
                      GestureCase{"MouseWithinThreshold", true, {{6, 8}}, true},
                      GestureCase{"MousePastThreshold", true, {{9, 8}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIFixture, ReleaseOverAnotherWidgetTellsOnlyThePressedOne) {
    Probe* a = Pressable("A", {-100, 0}, {100, 100});
    Probe* b = Pressable("B", {100, 0}, {100, 100});
    input().BeginTouch(0, Screen({-100, 0}));
    Frame();
    input().MoveTouch(0, Screen({100, 0}));
    Frame();
    input().EndTouch(0);
    Frame();
    // The finger lifts over B, yet A gets the release because it took the press. Neither gets a
    // click.
    EXPECT_EQ(a->events,
              (Events{"select", "press", "dragstart", "drag 200,0", "dragend", "release"}));
    EXPECT_TRUE(b->events.empty());
}

TEST_F(UIFixture, TwoFingersPressTwoWidgetsIndependently) {
    Probe* a = Pressable("A", {-100, 0}, {100, 100});
    Probe* b = Pressable("B", {100, 0}, {100, 100});
    input().BeginTouch(1, Screen({-100, 0}));
    input().BeginTouch(2, Screen({100, 0}));
    Frame();
    input().EndTouch(2);
    Frame();
    // Selection is shared between fingers while presses are not: B's press deselects A, but A
    // stays pressed by finger 1 and has no release yet.
    EXPECT_EQ(a->events, (Events{"select", "press", "deselect"}));
    EXPECT_EQ(b->events, (Events{"select", "press", "release", "click"}));
    input().EndTouch(1);
    Frame();
    // Losing the selection does not cost A its click.
    EXPECT_EQ(a->events.back(), "click");
}

TEST_F(UIFixture, PointerOverUIWhileOverOrDraggingAWidget) {
    Pressable("Button", {0, 0}, {100, 100});
    input().BeginTouch(0, Screen({400, 0}));
    Frame();
    EXPECT_FALSE(input().isPointerOverUI());
    input().EndTouch(0);
    Frame();
    Frame();
    input().BeginTouch(1, Screen({0, 0}));
    Frame();
    EXPECT_TRUE(input().isPointerOverUI());
    input().MoveTouch(1, Screen({400, 0}));  // dragged off, still owned by the widget
    Frame();
    EXPECT_TRUE(input().isPointerOverUI());
    input().EndTouch(1);
    // Two frames pass after the lift before the flag is read; what it says after the first of them
    // is not checked.
    Frame();
    Frame();
    EXPECT_FALSE(input().isPointerOverUI());
}

TEST_F(UIFixture, MouseHoverFollowsTheTopWidget) {
    Probe* a = Pressable("A", {-100, 0}, {100, 100});
    input().SetMousePosition(Screen({-100, 0}));
    Frame();
    input().SetMousePosition(Screen({300, 0}));
    Frame();
    EXPECT_EQ(a->events, (Events{"hover", "unhover"}));
    EXPECT_FALSE(input().isPointerOverUI());
}

TEST_F(UIFixture, AWidgetDeactivatedWhilePressedHearsNothingMoreAndPressesLater) {
    Probe* probe = Pressable("Button", {0, 0}, {100, 100});
    input().BeginTouch(0, Screen({0, 0}));
    Frame();
    // Goes inactive before the finger lifts, so the release falls in a frame where the widget
    // can't hear it. The tap further down shows that the unfinished press does not block a new
    // one.
    probe->gameObject().SetActive(false);
    input().EndTouch(0);
    Frame();
    EXPECT_EQ(probe->events, (Events{"select", "press"}));  // inactive: nothing more is sent
    probe->gameObject().SetActive(true);
    Tap({0, 0});
    EXPECT_EQ(probe->events.back(), "click");
}

TEST_F(UIFixture, AHeldPointerCanBeFollowedByIdBetweenDeliveries) {
    Pressable("Stick", {0, 0}, {100, 100});
    UIEvents& events = engine.System<UIEvents>();
    input().BeginTouch(4, Screen({0, 0}));
    Frame();
    const UIPointer* held = events.FindHeldPointer(4);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->position, Screen({0, 0}));
    input().MoveTouch(4, Screen({300, 20}));  // far off the widget: still its pointer
    Frame();
    // Looked up again after the frame instead of reusing `held`, so the test does not rely on the
    // earlier address staying good.
    ASSERT_NE(events.FindHeldPointer(4), nullptr);
    EXPECT_EQ(events.FindHeldPointer(4)->position, Screen({300, 20}));
    EXPECT_EQ(events.FindHeldPointer(5), nullptr);
    EXPECT_EQ(events.FindHeldPointer(UIPointer::kMouse), nullptr);
    input().EndTouch(4);
    Frame();
    EXPECT_EQ(events.FindHeldPointer(4), nullptr) << "up: gone";

    input().SetMousePosition(Screen({0, 0}));
    input().SetMouseButton(0, true);
    Frame();
    ASSERT_NE(events.FindHeldPointer(UIPointer::kMouse), nullptr);
    input().SetMouseButton(0, false);
    Frame();
    // The cursor still rests on the widget, but the mouse counts as held only while its button is
    // down.
    EXPECT_EQ(events.FindHeldPointer(UIPointer::kMouse), nullptr);
}

}  // namespace
}  // namespace engine::testing
