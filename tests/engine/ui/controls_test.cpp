/*
 * Tests progress bars, sliders, buttons and toggles, both through their setters and through
 * simulated touches. Pointer tests go through the UIFixture helpers: a widget is placed, a touch
 * or tap is sent at a position, and the control's value, colour or events are checked. Handlers
 * subscribed during setup record notifications, so the tests can tell silent changes from reported
 * ones.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_toggle.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

// One value to set and the value expected to remain after clamping.
struct ClampCase {
    float set;
    float kept;
};

class Clamping : public ::testing::TestWithParam<ClampCase> {};

TEST_P(Clamping, BarValuesAndSpriteFillsStayWithinZeroToOne) {
    Engine engine;
    SceneObject& o = engine.CreateObject("Health");
    UISprite* fill = o.AddComponent<UISprite>();
    UIProgressBar* bar = o.AddComponent<UIProgressBar>();
    bar->SetForeground(fill);
    // Starts from a value that no case expects, so a Set that did nothing could not pass by
    // leaving a matching default.
    bar->Set(0.5f);
    bar->Set(GetParam().set);
    EXPECT_FLOAT_EQ(bar->value(), GetParam().kept);
    EXPECT_FLOAT_EQ(fill->fillAmount(), GetParam().kept);  // the foreground follows
    // Set directly on the sprite, which must clamp for itself and not depend on the bar having
    // done so.
    fill->SetFillAmount(GetParam().set);
    EXPECT_FLOAT_EQ(fill->fillAmount(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Values, Clamping,
                         ::testing::Values(ClampCase{-0.5f, 0.0f}, ClampCase{0.0f, 0.0f},
                                           ClampCase{0.25f, 0.25f}, ClampCase{1.0f, 1.0f},
                                           ClampCase{1.7f, 1.0f}));

TEST(ProgressBar, NotANumberEmptiesTheBarAndColourIsTheForegrounds) {
    Engine engine;
    SceneObject& o = engine.CreateObject("Bar");
    UISprite* fg = o.AddComponent<UISprite>();
    UIProgressBar* bar = o.AddComponent<UIProgressBar>();
    bar->SetForeground(fg);
    // NaN compares false with both limits, so an ordinary clamp may pass it on; the bar has to
    // treat it as empty.
    bar->Set(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(bar->value(), 0.0f);
    // The colour is written to the foreground sprite and reads back the same through both objects.
    bar->SetForegroundColor(Color::red());
    EXPECT_EQ(fg->color(), Color::red());
    EXPECT_EQ(bar->foregroundColor(), Color::red());
}

class SliderTest : public UIFixture {
protected:
    SliderTest() {
        // Centred on x = 0 with a width of 400, so a pointer at x gives the value (x + 200) / 400.
        track = Widget("Slider", {0, 0}, {400, 40});  // x -200..200
        track->AddComponent<UICollider>();
        thumb = &engine.CreateObject("Thumb", &track->transform());
        slider = track->AddComponent<UISlider>();
        slider->SetThumb(thumb);
        // Subscribed after the thumb is attached, so nothing reported during setup ends up in
        // heard.
        slider->onChange.Subscribe([this](float v) { heard.push_back(v); });
        slider->onDragFinished.Subscribe([this] { ++finished; });
    }
    UIWidget* track = nullptr;
    SceneObject* thumb = nullptr;
    UISlider* slider = nullptr;
    std::vector<float> heard;
    int finished = 0;
};

TEST_F(SliderTest, SetWithoutNotifyIsSilentAndWithNotifyReportsChangesOnly) {
    slider->Set(0.3f);
    slider->Set(0.3f, true);  // unchanged: nothing to report
    slider->Set(0.6f, true);
    // SetValue reports the change without being asked, unlike Set, which is silent unless its
    // second argument is true.
    slider->SetValue(0.9f);
    EXPECT_EQ(heard, (std::vector<float>{0.6f, 0.9f}));
    // Setting a value from code does not count as a finished drag.
    EXPECT_EQ(finished, 0);
}

TEST_F(SliderTest, PressDragAndReleaseSetTheValueFromThePointer) {
    // (-100 + 200) / 400 = 0.25. The later positions give 0.75 and 1.25, and the last is clamped
    // to 1; the small vertical offset has no effect.
    input().BeginTouch(0, Screen({-100, 0}));  // a quarter along
    Frame();
    input().MoveTouch(0, Screen({100, 5}));
    Frame();
    input().MoveTouch(0, Screen({300, 5}));  // past the end
    Frame();
    input().EndTouch(0);
    Frame();
    EXPECT_THAT(heard, ::testing::Pointwise(::testing::FloatNear(1e-5f),
                                            std::vector<float>{0.25f, 0.75f, 1.0f}));
    // The release ends the drag once and adds no fourth value to heard.
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(thumb->transform().position().x, 200.0f, 1e-3f);
}

TEST_F(SliderTest, TheThumbFollowsSilentSetsToo) {
    slider->SetVertical(false);
    // The middle of the track is x = 0, and the value 0 further down puts the thumb at the left
    // edge, x = -200.
    slider->Set(0.5f);
    EXPECT_NEAR(thumb->transform().position().x, 0.0f, 1e-3f);
    slider->Set(0.0f);
    EXPECT_NEAR(thumb->transform().position().x, -200.0f, 1e-3f);
    EXPECT_TRUE(heard.empty());
}

class ButtonTest : public UIFixture {
protected:
    ButtonTest() {
        sprite = Widget<UISprite>("Play", {0, 0}, {200, 80});
        // The alpha of 0.5 set here is what the colour test expects to survive each change of
        // state.
        sprite->SetColor({0.2f, 0.4f, 0.6f, 0.5f});
        sprite->AddComponent<UICollider>();
        button = sprite->AddComponent<UIButton>();
        button->onClick.Subscribe([this] { ++clicks; });
    }
    UISprite* sprite = nullptr;
    UIButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, ClicksUntilDisabledThenTakesNoHitsAtAll) {
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    button->SetIsEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    // Disabling the button switches off its collider, so the raycast below finds nothing at that
    // point and the tap goes nowhere.
    EXPECT_FALSE(button->collider()->enabled());
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(UIRaycast(engine, Screen({0, 0})), nullptr);
    button->SetIsEnabled(true);
    Tap({0, 0});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, StateColoursTintTheTargetButLeaveItsAlpha) {
    const Color normal = sprite->color();
    button->SetIsEnabled(false);
    // Red, green and blue come from the disabled state, while alpha stays the sprite's own.
    EXPECT_EQ(sprite->color(), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    button->SetIsEnabled(true);
    // The restored colour must match exactly, so the button has to remember the original and not
    // undo the tint by calculation.
    EXPECT_EQ(sprite->color(), normal);
    input().BeginTouch(0, Screen({0, 0}));
    Frame();
    // Read from the button, so the test holds for any default pressed colour.
    const Color& p = button->pressedColor;
    EXPECT_EQ(sprite->color(), (Color{p.r, p.g, p.b, 0.5f}));
    input().EndTouch(0);
    Frame();
    EXPECT_EQ(sprite->color(), normal);
}

TEST_F(UIFixture, TogglesInAGroupActAsRadioButtons) {
    std::vector<UIToggle*> toggles;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        // The options are 100 wide and 200 apart, so they do not overlap and a tap at a centre
        // hits just one.
        UIWidget* w = Widget("Option" + std::to_string(i), {i * 200.0f, 0}, {100, 100});
        w->AddComponent<UICollider>();
        UIToggle* t = w->AddComponent<UIToggle>();
        t->SetGroup(4);
        // The index is captured by value because the loop variable changes and goes away, while
        // the handler runs later.
        t->onChange.Subscribe(
            [&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Tap({0, 0});
    Tap({400, 0});
    Tap({400, 0});  // the one that is on stays on
    EXPECT_FALSE(toggles[0]->value());
    EXPECT_TRUE(toggles[2]->value());
    // The first tap turns option 0 on. The second turns it off before option 2 goes on, in that
    // order, and the third reports nothing because option 2 is already on.
    EXPECT_EQ(heard, (std::vector<std::string>{"0+", "0-", "2+"}));
    // Group 0 means no group: option 1 can go on and off again by tapping, and option 2 keeps its
    // state throughout.
    toggles[1]->SetGroup(0);
    Tap({200, 0});
    Tap({200, 0});  // outside the group it simply flips
    EXPECT_FALSE(toggles[1]->value());
    EXPECT_TRUE(toggles[2]->value());
}

}  // namespace
}  // namespace engine::testing
