/*
 * Exercises small helpers used across the game: the game clock and its stopwatches, text forms of
 * colours and items, guarded calls, number helpers and live value readers. The clock tests drive
 * an engine by frames and pause messages and read the result from the shared timer object. The
 * item tests need a started application, because a parsed item is expected to carry its
 * definition. The remaining tests call the helpers directly and need no set-up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app_test_support.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/base/functor_handler.h"
#include "game/base/helper_extension.h"
#include "game/base/math_appx.h"
#include "game/base/timer_systems.h"
#include "game/data/strings/helper_extension_items.h"

namespace tharnvale {
namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;

class TimerSystemsTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Declared after the engine because members are built in order: the timers are fetched only
    // once the engine exists.
    TimerSystems& timers = Singleton<TimerSystems>::Current();
};

TEST_F(TimerSystemsTest, ClockAddsScaledFrameTimeAndTimeSpentInTheBackground) {
    engine.Frame(0.016f);
    EXPECT_FLOAT_EQ(timers.GlobalTimer(), 0.016f);

    engine.time().timeScale = 0.5f;
    engine.Frame(0.02f);
    // The second frame counts at half speed: 0.016 + 0.02 * 0.5 = 0.026.
    EXPECT_FLOAT_EQ(timers.GlobalTimer(), 0.026f);

    const float before = timers.GlobalTimer();
    engine.SendApplicationPause(true);
    // The time scale is still 0.5, yet the clock must gain the full 30 seconds: background time is
    // added unscaled.
    engine.time().realtimeSinceStartup += 30.0;  // the device sleeps; no frames run
    engine.SendApplicationPause(false);
    EXPECT_NEAR(timers.GlobalTimer(), before + 30.0f, 1e-4f);

    // A resume without a pause before it must not add the whole uptime.
    engine.SendApplicationPause(false);
    EXPECT_NEAR(timers.GlobalTimer(), before + 30.0f, 1e-4f);
}

TEST_F(TimerSystemsTest, StopwatchesAreReadOnceAndTextAndIntKeysNeverMatch) {
    LogCapture log;
    timers.AddTimer("a");
    engine.Frame(0.25f);
    timers.AddTimer("a");  // keeps the first start
    timers.AddTimer(1);
    engine.Frame(0.125f);

    // Measured from the first start: 0.25 + 0.125 = 0.375. Reading removes the stopwatch, so the
    // next read gives 0.
    EXPECT_FLOAT_EQ(timers.GetTimerValue("a"), 0.375f);
    EXPECT_FLOAT_EQ(timers.GetTimerValue("a"), 0.0f);
    // The number 1 is running, but the text "1" is another key. Reading it gives 0 and leaves the
    // number's stopwatch in place for the next line.
    EXPECT_FLOAT_EQ(timers.GetTimerValue("1"), 0.0f);
    EXPECT_FLOAT_EQ(timers.GetTimerValue(1), 0.125f);
    EXPECT_THAT(log.lines(), ::testing::Contains(
                                 engine::LogLine{LogLevel::Warning, "Timer with a already exists"})
                                 .Times(1));
}

TEST_F(TimerSystemsTest, ChangeGlobalSetsTheClock) {
    timers.ChangeGlobal(100.0f);
    // The frame adds to the new value: 100 + 0.25.
    engine.Frame(0.25f);
    EXPECT_FLOAT_EQ(timers.GlobalTimer(), 100.25f);
}

TEST(HelperExtension, ColourTextReadsBackTheColourWritten) {
    // These parts are exact in binary, so the text and the colour can be compared without a
    // tolerance.
    const Color color(1.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(HelperExtension::SerializeColor(color), "1#0.5#0.25#1");
    EXPECT_EQ(HelperExtension::ParseColor("1#0.5#0.25#1"), color);
    // Three parts instead of four give no colour rather than a partly filled one.
    EXPECT_FALSE(HelperExtension::ParseColor("1#0.5#0.25"));
}

class ItemListTest : public testing::AppTest {
protected:
    void SetUp() override { StartApp(); }
};

TEST_F(ItemListTest, EquipmentStringsArePlacedBySlotKeyWithTheirDefinitions) {
    // The second list gives the place of each string in the first. "31115_0_1_0a1b2c3d" has key 0
    // and comes first, as id 31115, state 0, count 1 and its UID; "-1" has key 1 and gives an
    // empty place.
    const auto items =
        HelperExtension::DeserializeItemContainers({"-1", "31115_0_1_0a1b2c3d"}, {"1", "0"});
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    ASSERT_TRUE((*items)[0]);
    EXPECT_FALSE((*items)[1]);
    const ItemContainer& herb = *(*items)[0];
    EXPECT_EQ(herb.MetaID(), 31115u);
    ASSERT_TRUE(herb.MetaItem);
    EXPECT_EQ(herb.State, 0);
    EXPECT_EQ(herb.Count, 1);
    EXPECT_EQ(herb.UID, "0a1b2c3d");

    const auto inventory = HelperExtension::DeserializeItemContainers({"31115_0_3_0a1b2c3d"});
    ASSERT_TRUE(inventory);
    EXPECT_EQ((*inventory)[0]->Count, 3);

    std::string error;
    // The key 13 is not accepted: the whole list is refused and the reason is written to the error
    // text.
    EXPECT_FALSE(
        HelperExtension::DeserializeItemContainers({"31115_0_1_0a1b2c3d"}, {"13"}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(HelperExtension, SafeInvokeCallsOnlyASetTarget) {
    int calls = 0;
    // Unset targets of each kind are passed over quietly. Only the two set ones add to the sum: 2
    // + (1 + 2 + 3) = 8.
    HelperExtension::SafeInvoke(engine::Action<>());
    HelperExtension::SafeInvoke(std::function<void(int)>(), 3);
    HelperExtension::ClearInvoke(engine::Action<int, int>(), 1, 2);
    HelperExtension::SafeInvoke(engine::Action<int>([&](int n) { calls += n; }), 2);
    HelperExtension::ClearInvoke(
        std::function<void(int, int, int)>([&](int a, int b, int c) { calls += a + b + c; }), 1, 2,
        3);
    EXPECT_EQ(calls, 8);
}

TEST(MathAppx, FlerpClampsTheFactorFirst) {
    struct Case {
        float t, expected;
    };
    // 1.5 is cut to 1 and gives 4, -1 is raised to 0 and gives 2, and 0.25 gives 2 + 2 * 0.25 =
    // 2.5.
    for (const Case& c : {Case{1.5f, 4.0f}, Case{-1.0f, 2.0f}, Case{0.25f, 2.5f}})
        EXPECT_FLOAT_EQ(MathAppx::Flerp(2.0f, 4.0f, c.t), c.expected) << c.t;
    EXPECT_FLOAT_EQ(MathAppx::Abs(-3.5f), 3.5f);
}

TEST(FunctorHandler, ReadsTheCurrentValueEveryTime) {
    bool flag = false;
    int element = 7;
    // Both handlers capture the locals by reference, so the later change of flag must show without
    // building them again.
    const FunctorHandlerStruct<bool> live([&] { return flag; });
    const FunctorHandlerClass<int> object([&]() -> int* { return flag ? &element : nullptr; });
    EXPECT_FALSE(live.Value());
    EXPECT_EQ(object.Value(), nullptr);
    flag = true;
    EXPECT_TRUE(live.Value());
    EXPECT_EQ(object.Value(), &element);
}

}  // namespace
}  // namespace tharnvale
