/*
 * Exercises tweens through their public interface: values over time, delays, easing, loops,
 * pausing, killing, targets and handle lifetime. The fixture owns an engine, the tests register
 * setters that record what they receive, and Run advances frames so that values and callbacks can
 * be checked at known times. Setters usually write to local vectors, which have to outlive the
 * stepping of their tween. Steps of 0.1 s are the default, and expectations are worked out from
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;

class TweenTest : public ::testing::Test {
protected:
    // Frames of the given length until `seconds` have passed.
    void Run(float seconds, float frame = 0.1f) {
        // The margin keeps rounding from adding a frame: after ten additions of 0.1 the sum may
        // not be exactly 1.
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame) engine.Frame(frame);
    }
    // The returned function holds a reference to the vector, so the vector must live as long as
    // the tween can still be stepped.
    std::function<void(float)> Into(std::vector<float>& seen) {
        return [&seen](float v) { seen.push_back(v); };
    }

    Engine engine;
    Tweens& tweens = engine.System<Tweens>();
};

TEST_F(TweenTest, DeliversTheExactEndValueLastWhateverTheFrameTimes) {
    struct Case {
        float from, to, duration, frame;
    };
    // Most of these frame lengths do not divide the duration. For example, 0.7 / 0.016 is 43.75,
    // so the 44th step overshoots and the end must be delivered as the given value, not as an
    // interpolated one.
    const Case cases[] = {
        {0.1f, 0.7f, 0.3f, 1.0f / 60.0f}, {1.0f, 0.0f, 0.7f, 0.016f}, {-3.3f, 12.9f, 1.1f, 0.033f},
        {0.0f, 1.0f, 4.0f, 0.1f},         {2.0f, 0.0f, 3.7f, 0.07f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        std::vector<float> seen;
        TweenHandle h = tweens.To(Into(seen), c.from, c.to, c.duration);
        // The extra half second would show any further calls, and it lets the tween finish before
        // the vector it writes to goes out of scope.
        Run(c.duration + 0.5f, c.frame);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.to);
        // The end value must arrive once: not early through rounding, and not again in later
        // frames.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c.to), 1);
        EXPECT_FALSE(h.IsActive());  // disposed of at its end by default
    }
}

TEST_F(TweenTest, EndsInTheFrameWhoseSummedTimeReachesTheDuration) {
    struct Case {
        float frame;
        float duration;
        int frames;  // the frame in which the end value must arrive
    };
    // In each row the frame count times the frame length equals the duration, but the float sum
    // need not. If 100 additions of 0.01 land just below 1, a bare comparison would end the tween
    // in frame 101.
    const Case cases[] = {
        {0.01f, 1.0f, 100}, {1.0f / 60.0f, 1.0f, 60}, {0.02f, 1.0f, 50},  {1.0f / 30.0f, 1.0f, 30},
        {0.01f, 0.3f, 30},  {1.0f / 60.0f, 0.5f, 30}, {0.02f, 2.0f, 100}, {1.0f / 30.0f, 4.0f, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + " s frames, " + std::to_string(c.duration) + " s");
        int endedIn = 0;
        int frame = 0;
        // Frames are counted from 1, so 0 can stand for "not ended yet".
        tweens.To([](float) {}, 0.0f, 1.0f, c.duration).OnComplete([&] { endedIn = frame; });
        // The five spare frames bound the loop, so a tween that ends late or not at all fails the
        // check below and does not hang.
        while (endedIn == 0 && frame < c.frames + 5) {
            ++frame;
            engine.Frame(c.frame);
        }
        EXPECT_EQ(endedIn, c.frames);
        // Two fades in a row, the second started by the first's end, each take their time.
        int secondEndedIn = 0;
        frame = 0;
        tweens.To([](float) {}, 0.0f, 1.0f, c.duration).OnComplete([&] {
            // Started while the first tween's final frame is being handled, so the second takes
            // its first step in the next frame. With 100 frames each, it must end in frame 200.
            tweens.To([](float) {}, 1.0f, 0.0f, c.duration).OnComplete([&] {
                secondEndedIn = frame;
            });
        });
        while (secondEndedIn == 0 && frame < 2 * c.frames + 5) {
            ++frame;
            engine.Frame(c.frame);
        }
        EXPECT_EQ(secondEndedIn, 2 * c.frames);
    }
}

TEST_F(TweenTest, VectorAndColourTweensEndExactlyAndPassThroughTheMiddle) {
    std::vector<Vector3> points;
    std::vector<Color> colours;
    const Vector3 a(0.1f, -2.3f, 7.7f), b(3.3f, 0.7f, -1.9f);
    const Color c(0.1f, 0.2f, 0.3f, 0.4f), d(0.9f, 0.7f, 0.3f, 1.0f);
    tweens.To([&](Vector3 v) { points.push_back(v); }, a, b, 1.0f);
    tweens.To([&](Color v) { colours.push_back(v); }, c, d, 1.0f);
    Run(0.5f);
    EXPECT_TRUE(Vector3::Approximately(points.back(), (a + b) * 0.5f));
    // Half way from 0.2 to 0.7.
    EXPECT_THAT(colours.back().g, FloatNear(0.45f, 1e-5f));
    // Blue is 0.3 at both ends and must not drift in between, which a weighted sum of the two ends
    // could cause through rounding.
    EXPECT_EQ(colours.back().b, 0.3f);
    // Brings the total to 1.1 s, past the end, so the exact end values can be compared.
    Run(0.6f);
    EXPECT_EQ(points.back(), b);
    EXPECT_EQ(colours.back(), d);
}

TEST_F(TweenTest, LinearUnlessAnEaseIsGiven) {
    std::vector<float> linear, eased;
    tweens.To(Into(linear), 0.0f, 1.0f, 1.0f);
    tweens.To(Into(eased), 0.0f, 1.0f, 1.0f).SetEase(Ease::InQuad);
    Run(0.5f);
    EXPECT_THAT(linear.back(), FloatNear(0.5f, 1e-5f));
    // InQuad squares the progress: 0.5 * 0.5 = 0.25.
    EXPECT_THAT(eased.back(), FloatNear(0.25f, 1e-5f));
}

TEST_F(TweenTest, DelayHoldsTheTweenBackAndTheRestOfTheFrameCounts) {
    std::vector<float> seen;
    tweens.To(Into(seen), 0.0f, 1.0f, 1.0f).SetDelay(0.5f);
    Run(0.4f);
    EXPECT_TRUE(seen.empty());
    // The first 0.1 s of this frame uses up the delay and the rest moves the tween. Dropping the
    // remainder would make delayed tweens late by up to a frame.
    engine.Frame(0.2f);  // 0.1 s past the delay
    EXPECT_THAT(seen, ElementsAre(FloatNear(0.1f, 1e-5f)));
}

TEST_F(TweenTest, GetterTweensStartFromTheValueWhenTheyBegin) {
    float value = 0.0f;
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f).SetDelay(0.2f);
    // The getter is read when the delay ends, so the tween runs from 4 to 10 and is at 7 half way.
    // Reading it at creation would give 5.
    value = 4.0f;  // changed after creation, before the delay ends
    Run(0.7f);     // half way
    EXPECT_THAT(value, FloatNear(7.0f, 1e-4f));
}

TEST_F(TweenTest, AlphaMovesOnlyTheAlpha) {
    Color colour(0.2f, 0.4f, 0.6f, 1.0f);
    tweens.Alpha([&] { return colour; }, [&](Color c) { colour = c; }, 0.0f, 1.0f);
    Run(0.5f);
    EXPECT_THAT(colour.a, FloatNear(0.5f, 1e-5f));
    Run(0.6f);
    // The setter receives a whole colour, so red, green and blue have to come back exactly as the
    // getter supplied them.
    EXPECT_EQ(colour, Color(0.2f, 0.4f, 0.6f, 0.0f));
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValueWhereItWas) {
    std::vector<float> seen;
    bool completed = false;
    TweenHandle h =
        tweens.To(Into(seen), 0.0f, 1.0f, 1.0f).SetId(3).OnComplete([&] { completed = true; });
    Run(0.3f);
    // Remembering the number of calls shows that the setter stays silent after the kill, even if
    // it were called with the same value.
    const size_t calls = seen.size();
    h.Kill();
    Run(1.0f);
    EXPECT_EQ(seen.size(), calls);
    EXPECT_THAT(seen.back(), FloatNear(0.3f, 1e-5f));
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(tweens.IsTweening(3));
}

TEST_F(TweenTest, KillWithCompletingDeliversTheEndAndCallsOnCompleteOnce) {
    std::vector<float> seen;
    int completed = 0;
    // Still waiting out its delay: completing must not depend on having begun.
    TweenHandle h =
        tweens.To(Into(seen), 0.5f, 0.9f, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completed; });
    // One frame well inside the five second delay, so no value has been delivered yet.
    engine.Frame(0.1f);
    h.Kill(true);
    // The first kill already disposed of the tween, so this one finds nothing to complete.
    h.Kill(true);
    Run(1.0f);
    // The start value 0.5 is not delivered on the way; completion goes straight to the end.
    EXPECT_THAT(seen, ElementsAre(0.9f));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillByIdTouchesOnlyThatId) {
    std::vector<float> a, b, c;
    tweens.To(Into(a), 0.0f, 1.0f, 1.0f).SetId(7);
    tweens.To(Into(b), 0.0f, 1.0f, 1.0f).SetId(7);
    tweens.To(Into(c), 0.0f, 1.0f, 1.0f).SetId(8);
    // Returns how many tweens it ended. The end values are delivered inside the call, since no
    // frame runs before the checks below.
    EXPECT_EQ(tweens.Kill(7, true), 2);
    EXPECT_EQ(a.back(), 1.0f);
    EXPECT_EQ(b.back(), 1.0f);
    EXPECT_TRUE(c.empty());
    EXPECT_FALSE(tweens.IsTweening(7));
    EXPECT_TRUE(tweens.IsTweening(8));
    EXPECT_EQ(tweens.Kill(7), 0);
    // The count is 1 because just the tween with id 8 is left.
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, KeptTweenStaysAfterItsEndAndRestartsFromTheStart) {
    std::vector<float> seen;
    int completed = 0;
    TweenHandle h =
        tweens.To(Into(seen), 0.0f, 1.0f, 0.5f).SetAutoKill(false).SetDelay(0.2f).OnComplete([&] {
            ++completed;
        });
    // Delay and duration add up to 0.7 s, so the tween has ended well before this returns.
    Run(1.0f);
    EXPECT_TRUE(h.IsActive());
    // A kept tween at its end is active and complete but not playing, three states that the handle
    // reports separately.
    EXPECT_TRUE(h.IsComplete());
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_EQ(completed, 1);

    // Cleared so that the next check sees what Restart itself delivers.
    seen.clear();
    h.Restart();
    EXPECT_THAT(seen, ElementsAre(0.0f));  // back at the start at once
    Run(0.1f);
    EXPECT_EQ(seen.size(), 1u);  // the delay applies again
    // With the 0.1 s above this makes 0.9 s since the restart, enough for the delay and the full
    // duration again.
    Run(0.8f);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, PausedTweensHoldAndResume) {
    std::vector<float> seen;
    TweenHandle h = tweens.To(Into(seen), 0.0f, 1.0f, 1.0f).SetId(4);
    Run(0.2f);
    EXPECT_EQ(tweens.Pause(4), 1);
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(tweens.IsTweening(4));
    // Passing true counts just the tweens that are playing, which leaves out a paused one.
    EXPECT_FALSE(tweens.IsTweening(4, true));
    Run(0.5f);
    EXPECT_THAT(seen.back(), FloatNear(0.2f, 1e-5f));
    h.Play();
    // Paused time does not count: 0.2 s before the pause and 0.3 s now make 0.5. Counting the
    // pause would have carried the tween to its end.
    Run(0.3f);
    EXPECT_THAT(seen.back(), FloatNear(0.5f, 1e-5f));
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
    std::vector<float> scaled, unscaled;
    tweens.To(Into(scaled), 0.0f, 1.0f, 0.5f);
    tweens.To(Into(unscaled), 0.0f, 1.0f, 0.5f).SetUnscaled(true);
    // A scale of zero makes scaled time stand still while frames go on, so just the unscaled tween
    // advances.
    engine.time().timeScale = 0.0f;
    Run(1.0f);
    // Passes whether the stopped tween delivers its start value repeatedly or nothing at all,
    // since Each accepts an empty list.
    EXPECT_THAT(scaled, ::testing::Each(0.0f));
    EXPECT_EQ(unscaled.back(), 1.0f);
}

TEST_F(TweenTest, LoopsRestartOrRunBackAndEndExactly) {
    std::vector<float> restart, yoyo;
    int completed = 0;
    tweens.To(Into(restart), 0.0f, 1.0f, 0.4f).SetLoops(3).OnComplete([&] { ++completed; });
    tweens.To(Into(yoyo), 0.1f, 0.7f, 0.4f).SetLoops(2, LoopType::Yoyo);
    // 0.6 s is one and a half loops of 0.4 s. The restarting tween is half way up again at 0.5,
    // and the yoyo is half way back from 0.7 to 0.1, at 0.4.
    Run(0.6f);
    EXPECT_THAT(restart.back(), FloatNear(0.5f, 1e-4f));  // second loop, half way
    EXPECT_THAT(yoyo.back(), FloatNear(0.4f, 1e-4f));     // running back, half way
    Run(1.0f);
    EXPECT_EQ(restart.back(), 1.0f);
    // An even number of yoyo loops ends on the start value, which must be as exact as an ordinary
    // end.
    EXPECT_EQ(yoyo.back(), 0.1f);
    // Three loops still make one completion.
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ZeroDurationDeliversTheEndAtTheFirstStep) {
    std::vector<float> seen;
    tweens.To(Into(seen), 0.0f, 0.3f, 0.0f);
    EXPECT_TRUE(seen.empty());  // nothing before the frame
    // Even a frame of no length steps the tween. Dividing elapsed time by duration would be 0 / 0
    // here, so this case cannot go through the usual progress formula.
    engine.Frame(0.0f);
    EXPECT_THAT(seen, ElementsAre(0.3f));
}

TEST_F(TweenTest, TweensOfADestroyedTargetDieQuietly) {
    SceneObject& box = engine.CreateObject("box");
    bool completed = false;
    // MoveLocal ties the tween to the object by itself, while the plain tween below needs
    // SetTarget.
    TweenHandle move = tweens.MoveLocal(box.transform(), Vector3(1, 0, 0), 1.0f);
    TweenHandle fade =
        tweens.To([](float) {}, 0.0f, 1.0f, 1.0f).SetTarget(box).SetId(9).OnComplete([&] {
            completed = true;
        });
    Run(0.3f);
    // Both tweens must be gone as soon as this returns, before another frame could write to the
    // destroyed object. OnComplete is not called for them.
    engine.Destroy(&box);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(tweens.IsTweening(9));
    Run(1.0f);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, StaleHandlesDoNothing) {
    std::vector<float> first, second;
    TweenHandle old = tweens.To(Into(first), 0.0f, 1.0f, 0.1f);
    Run(0.2f);  // done and disposed of; its slot is free for the next tween
    TweenHandle next = tweens.To(Into(second), 0.0f, 1.0f, 1.0f);
    // These calls must not reach the tween that may now occupy the same slot. Kill(true) would
    // deliver 1 to second and Restart would deliver 0, so the empty list shows that neither got
    // through.
    old.Kill(true);
    old.Restart();
    old.SetId(1);
    EXPECT_FALSE(old.IsActive());
    // Handles must differ even when the slot is reused, so a slot number alone cannot identify a
    // tween.
    EXPECT_FALSE(old == next);
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(next.IsPlaying());
    EXPECT_FALSE(TweenHandle().IsActive());
}

TEST(TweenHandleTest, OutlivesItsEngineSafely) {
    TweenHandle h;
    {
        Engine engine;
        h = engine.System<Tweens>().To([](float) {}, 0.0f, 1.0f, 1.0f);
        EXPECT_TRUE(h.IsActive());
    }
    // The engine and its tweens are destroyed by now, so the handle has to notice this without
    // touching them.
    h.Kill(true);
    h.Restart();
    EXPECT_FALSE(h.IsActive());
}

}  // namespace
}  // namespace engine
