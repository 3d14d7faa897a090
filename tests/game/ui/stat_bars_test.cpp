/*
 * Checks how the stat bars follow a character's value. A change of the value sets the received
 * fraction at once, and the bar's per-frame update then moves the shown value towards it. The
 * helpers build a bar and a driver on one object; a test subscribes the bar, changes Hp or Mp and
 * runs frames. One variant adds a second bar that trails after a loss, another writes the current
 * value and the maximum as text.
 */
#include <gmock/gmock.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "game/ui/hud/tick_value_slider.h"
#include "player_character_fixture.h"

namespace tharnvale::testing {
namespace {

// Runs a bar's motion once a frame after every update, as the heads-up display does.
class BarDriver final : public engine::Component {
public:
    engine::Ref<TickValueSlider> bar;

protected:
    void LateUpdate() override {
        if (bar) bar->LUpdate();
    }
};

class StatBarTest : public ::testing::Test {
protected:
    template <class Bar>
    Bar* MakeBar(int index) {
        engine::SceneObject& object = engine.CreateObject("Bar");
        object.AddComponent<engine::UISprite>();
        Bar* bar = object.AddComponent<Bar>();
        // Set before Subscribe, which picks the value to follow by it: the tests use 0 for Hp and
        // 1 for Mp.
        bar->indexTickElements = index;
        object.AddComponent<BarDriver>()->bar = bar;
        return bar;
    }
    TickValueSliderWithLerpSecondarySlider* MakeTrailingBar() {
        auto* bar = MakeBar<TickValueSliderWithLerpSecondarySlider>(0);
        engine::SceneObject& trail = engine.CreateObject("Trail");
        auto* sprite = trail.AddComponent<engine::UISprite>();
        bar->lerpSlider = trail.AddComponent<engine::UIProgressBar>();
        bar->lerpSlider->SetForeground(sprite);
        return bar;
    }
    void Run(float seconds, float frame) {
        // Stopping half a frame early keeps rounding in the sum from adding a frame: 0.1 s at 1/30
        // s stops at about 0.083 and gives exactly 3 frames.
        for (float t = 0; t < seconds - frame / 2; t += frame) engine.Frame(frame);
    }

    engine::Engine engine;
    engine::LogCapture log;
    PlainPlayer player;
    // Refers into the player, so it has to stay declared after it.
    BaseTickElement& hp = player.stats.Hp();
};

TEST_F(StatBarTest, ShowsFullOnSubscribeAndGlidesToTheNextChangeWithoutOvershoot) {
    hp.ChangeMaxValue(100);
    hp.SetCurrent(100);
    auto* bar = MakeBar<TickValueSlider>(0);
    bar->Set(0.2f);
    bar->Subscribe();
    EXPECT_FLOAT_EQ(bar->recievedValue(), 1.0f);
    hp.RemoveCurrent(40);
    EXPECT_FLOAT_EQ(bar->recievedValue(), 0.6f);

    // Puts the shown value back to full so that the step can be worked out: from 1.0 towards 0.6,
    // a twentieth of 0.4 is 0.02, which gives 0.98.
    bar->Set(1.0f);
    engine.Frame(0.01f);  // one twentieth of the way
    EXPECT_NEAR(bar->value(), 0.98f, 1e-4f);
    // A frame long enough for a factor above 1 lands on the target.
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(bar->value(), 0.6f);

    // Without gliding, a single short frame takes the bar all the way to 70 of 100.
    bar->wantLerp = false;
    hp.AddCurrent(10);
    engine.Frame(0.01f);
    EXPECT_FLOAT_EQ(bar->value(), 0.7f);

    bar->UnSubscribe();
    // Hp falls to 20, but the received value stays at 0.7 and no listener is left on the event.
    hp.RemoveCurrent(50);
    EXPECT_FLOAT_EQ(bar->recievedValue(), 0.7f);
    EXPECT_EQ(hp.Changed.Count(), 0u);
}

TEST_F(StatBarTest, UnsubscribingWithoutSubscriptionOrCharacterDoesNothing) {
    auto* bar = MakeBar<TickValueSlider>(1);
    bar->UnSubscribe();
    PlayerStatsLink::Set(nullptr);
    bar->Subscribe();  // no character: full, following nothing
    EXPECT_FLOAT_EQ(bar->recievedValue(), 1.0f);
    bar->UnSubscribe();
    // The link is static, so the player is linked again before the fixture is torn down.
    PlayerStatsLink::Set(&player);
}

// Holds the length of a frame in seconds, not a number of frames per second.
struct FrameRate {
    float frame;
};
class TrailingBarTest : public StatBarTest, public ::testing::WithParamInterface<FrameRate> {};

// After a loss the trailing bar holds 0.5 s, waits 0.25 s more while its colour fades, then
// glides: the same in seconds at either frame rate.
TEST_P(TrailingBarTest, HoldsThenWaitsThenGlidesAtAnyFrameRate) {
    const float frame = GetParam().frame;
    hp.ChangeMaxValue(100);
    hp.SetCurrent(100);
    auto* bar = MakeTrailingBar();
    bar->Subscribe();
    bar->lerpSlider->Set(1.0f);
    hp.RemoveCurrent(40);
    // No frame has run yet: the loss itself sets the colour from which the fade starts.
    EXPECT_EQ(bar->lerpSlider->foregroundColor(), bar->timeOutedColorA);

    Run(0.1f, frame);
    EXPECT_LT(bar->value(), 0.95f);                   // the main bar moves at once
    EXPECT_FLOAT_EQ(bar->lerpSlider->value(), 1.0f);  // the trailing bar holds
    Run(0.55f, frame);                                // 0.65 s: past the hold, still waiting
    EXPECT_FLOAT_EQ(bar->lerpSlider->value(), 1.0f);
    EXPECT_LT(bar->lerpSlider->foregroundColor().a, bar->timeOutedColorA.a);
    Run(0.3f, frame);  // 0.95 s: gliding
    EXPECT_LT(bar->lerpSlider->value(), 1.0f);
    Run(3.0f, frame);
    EXPECT_NEAR(bar->lerpSlider->value(), 0.6f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rates, TrailingBarTest,
                         ::testing::Values(FrameRate{1.0f / 60.0f}, FrameRate{1.0f / 30.0f}));

TEST_F(StatBarTest, AGainAfterALossJumpsTheTrailingBarAndEndsTheWait) {
    hp.ChangeMaxValue(100);
    hp.SetCurrent(100);
    auto* bar = MakeTrailingBar();
    bar->Subscribe();
    bar->lerpSlider->Set(1.0f);
    hp.RemoveCurrent(40);
    // Still inside the 0.5 s hold, so the wait is pending when the gain arrives.
    Run(0.2f, 0.01f);
    // Taken before the gain, because the trailing bar jumps to where the main bar stands at that
    // moment and not to the new target of 0.8 (100 - 40 + 20). Both then glide up together.
    const float shown = bar->value();
    hp.AddCurrent(20);
    EXPECT_FLOAT_EQ(bar->timeOut(), 0.0f);
    EXPECT_FLOAT_EQ(bar->lerpSlider->value(), shown);
    Run(3.0f, 0.01f);
    EXPECT_NEAR(bar->value(), 0.8f, 1e-3f);
    EXPECT_NEAR(bar->lerpSlider->value(), 0.8f, 1e-3f);
}

TEST_F(StatBarTest, TextBarWritesTheValuesOwnMaximumUntilSetMax) {
    player.stats.Mp().ChangeMaxValue(120);
    player.stats.Mp().SetCurrent(90);
    auto* bar = MakeBar<TickValueSliderWithMaxMinText>(1);
    engine::SceneObject& text = engine.CreateObject("Text");
    bar->LabelValue = text.AddComponent<engine::UILabel>();
    // Subscribing drops this 500, so the text shows the value's own maximum of 120, and 90 of 120
    // gives 0.75.
    bar->SetMax(500);
    bar->Subscribe();  // forgets an earlier maximum
    EXPECT_EQ(bar->LabelValue->text(), "90 / 120");
    EXPECT_FLOAT_EQ(bar->recievedValue(), 0.75f);
    // Set after subscribing, this maximum holds and appears in the text with the next change of
    // the value.
    bar->SetMax(150);
    player.stats.Mp().RemoveCurrent(30);
    EXPECT_EQ(bar->LabelValue->text(), "60 / 150");
}

}  // namespace
}  // namespace tharnvale::testing
