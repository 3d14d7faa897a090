// Callbacks that change the tweens while the tweens are being stepped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Each test gets its own engine. The engine member must stay declared before tweens, because
// members are initialised in declaration order and the reference is obtained from it.
class TweenCallbackTest : public ::testing::Test {
protected:
    void Run(float seconds, float frame = 0.1f) {
        // The small margin absorbs rounding in the summed time. Without it, Run(0.5f) could take a
        // sixth frame when five additions of 0.1 land just under 0.5.
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame) engine.Frame(frame);
    }
    Engine engine;
    Tweens& tweens = engine.System<Tweens>();
};

TEST_F(TweenCallbackTest, SetterThatKillsItsOwnTweenStopsItThere) {
    // The black fade: at the first value of 0.99 or more it kills its tween and moves on.
    std::vector<float> seen;
    bool completed = false;
    // Declared before the tween is made because the setter captures it by reference; by the time a
    // frame calls the setter, the handle has been assigned.
    TweenHandle fade;
    fade = tweens
               .To(
                   [&](float v) {
                       seen.push_back(v);
                       if (v >= 0.99f) fade.Kill();
                   },
                   0.0f, 1.0f, 0.5f)
               .OnComplete([&] { completed = true; });
    // Runs for twice the duration, so a tween that survived its kill would have time to call the
    // setter again.
    Run(1.0f);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](float v) { return v >= 0.99f; }), 1);
    // A plain Kill skips OnComplete even when the end value has already been delivered.
    EXPECT_FALSE(completed);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenCallbackTest, OnCompleteThatKillsItsOwnKeptTweenIsSafe) {
    int completed = 0;
    TweenHandle h;
    // Without SetAutoKill(false) the tween would be disposed of at its end anyway, and the kill by
    // id would not be tested on a kept tween.
    h = tweens.To([](float) {}, 0.0f, 1.0f, 0.2f).SetAutoKill(false).SetId(5).OnComplete([&] {
        ++completed;
        tweens.Kill(5, true);  // completing again must not call back again
    });
    Run(0.5f);
    EXPECT_EQ(completed, 1);
    // Being kept protects a tween from disposal at its end, not from an explicit kill.
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenCallbackTest, CallbackMayStartANewTweenUnderTheSameId) {
    // The location banner: at exactly 1 it kills its fade-in and starts the fade-out.
    std::vector<float> seen;
    const int64_t key = 40;
    tweens
        .To(
            [&](float v) {
                seen.push_back(v);
                if (v == 1.0f) {
                    // The kill has to come before the new tween takes the same key, or it would
                    // end the new one as well.
                    tweens.Kill(key);
                    tweens.To([&](float w) { seen.push_back(w); }, 2.0f, 0.0f, 0.4f).SetId(key);
                }
            },
            0.0f, 1.0f, 0.2f)
        .SetId(key);
    Run(0.2f);
    EXPECT_EQ(seen.back(), 1.0f);  // the new tween waits for the next step
    EXPECT_TRUE(tweens.IsTweening(key));
    Run(0.4f);
    // Two frames of the rise give 0.5 and 1. The replacement then falls by 2 * 0.1 / 0.4 = 0.5 a
    // frame, from 1.5 down to 0.
    EXPECT_THAT(seen, ElementsAre(0.5f, 1.0f, 1.5f, 1.0f, 0.5f, 0.0f));
    EXPECT_FALSE(tweens.IsTweening(key));
}

TEST_F(TweenCallbackTest, RestartFromInsideTheSetterDoesNotRecurse) {
    std::vector<float> seen;
    int restarts = 0;
    TweenHandle h;
    h = tweens.To(
        [&](float v) {
            seen.push_back(v);
            // The cap of two restarts gives three passes of two frames each, which fit in the ten
            // frames run below.
            if (v == 1.0f && restarts < 2) {
                ++restarts;
                h.Restart();
            }
        },
        0.0f, 1.0f, 0.2f);
    Run(1.0f);
    // No 0 appears between the passes. Restart called from outside a setter delivers the start
    // value at once, but here that would enter the running setter again.
    EXPECT_THAT(seen, ElementsAre(0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f));
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenCallbackTest, KillingOthersMidStepStopsThemBeforeTheirTurn) {
    std::vector<float> later;
    // Tweens step in the order they were made, so this one ends the second before it has delivered
    // a value.
    tweens.To([&](float) { tweens.KillAll(); }, 0.0f, 1.0f, 1.0f);
    tweens.To([&](float v) { later.push_back(v); }, 0.0f, 1.0f, 1.0f);
    Run(0.3f);
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenCallbackTest, CompletingItselfFromTheSetterCallsOnCompleteOnce) {
    int completed = 0;
    std::vector<float> seen;
    TweenHandle h;
    h = tweens
            .To(
                [&](float v) {
                    seen.push_back(v);
                    // The first frame delivers 0.1 and this call delivers the end value 1. The
                    // setter then runs again for that value and calls Kill(true) again, which must
                    // add neither a third value nor a second completion.
                    h.Kill(true);
                },
                0.0f, 1.0f, 1.0f)
            .OnComplete([&] { ++completed; });
    Run(0.5f);
    EXPECT_THAT(seen, ElementsAre(0.1f, 1.0f));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenCallbackTest, ManyTweensMadeInsideACallbackDoNotDisturbTheRunningOne) {
    int made = 0;
    std::vector<float> seen;
    tweens.To(
        [&](float v) {
            seen.push_back(v);
            // Enough to make the storage grow underneath the running setter.
            for (int i = 0; i < 500; ++i) tweens.To([&](float) { ++made; }, 0.0f, 1.0f, 10.0f);
        },
        0.0f, 1.0f, 0.2f);
    Run(0.2f);
    EXPECT_THAT(seen, ElementsAre(0.5f, 1.0f));
    EXPECT_EQ(made, 500);  // the first batch stepped once, during the second frame
    // The outer tween is gone after its second frame, leaving the two batches of 500 that its two
    // calls made.
    EXPECT_EQ(tweens.ActiveCount(), 1000u);
}

TEST_F(TweenCallbackTest, OnCompleteMayReplaceItself) {
    std::vector<int> calls;
    TweenHandle h;
    h = tweens.To([](float) {}, 0.0f, 1.0f, 0.1f).SetAutoKill(false).OnComplete([&] {
        calls.push_back(1);
        // This replaces the callback while it is still executing, so the callable being run must
        // stay alive until it returns.
        h.OnComplete([&] { calls.push_back(2); });
    });
    Run(0.1f);
    // Works because the tween was kept after its end; the second pass reports through the new
    // callback.
    h.Restart();
    Run(0.1f);
    EXPECT_THAT(calls, ElementsAre(1, 2));
}

}  // namespace
}  // namespace engine
