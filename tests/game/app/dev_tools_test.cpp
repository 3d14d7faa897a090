// The developer tools: the enchant simulator over seeded draws, the teleport panel's buttons,
// the link opener's refusal of anything but a web address, the touch switch and the
// template maker.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/ui/debug_gui.h"
#include "game/app/dev/broken_prefab_instanciated.h"
#include "game/app/dev/click_pointer.h"
#include "game/app/dev/fast_teleport.h"
#include "game/app/dev/open_url.h"
#include "game/app/dev/random_calc.h"

namespace tharnvale::testing {
namespace {

// The simulator's counts over the draws of a generator of that seed.
std::vector<EnchantInfo> Simulate(int count, float chance, std::uint64_t seed) {
    // The engine lives only for this call, so the counts go back to the caller as a copy rather
    // than as a reference into the component.
    engine::Engine engine;
    RandomCalc* calc = engine.CreateObject("calc").AddComponent<RandomCalc>();
    calc->count = count;
    calc->enchantch = chance;
    // A new generator for each call: the same count, chance and seed give the same draws, which
    // lets callers compare two runs.
    engine::Random random(seed);
    calc->dd(random);
    return calc->counter;
}

// No trials leave just the starting entry, {0, 0, 1}. A chance of 1.0 makes all seven trials fail,
// and they add to that entry: 1 + 7 = 8.
TEST(RandomCalcTest, EdgesOfTheSimulation) {
    engine::Log::SetStderr(false);
    EXPECT_EQ(Simulate(0, 0.35f, 1), (std::vector<EnchantInfo>{{0, 0, 1}}));
    EXPECT_EQ(Simulate(7, 1.0f, 1), (std::vector<EnchantInfo>{{0, 0, 8}}));
    // Never failing, every trial climbs one level further.
    EXPECT_EQ(Simulate(3, -1.0f, 1),
              (std::vector<EnchantInfo>{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}}));
    engine::Log::SetStderr(true);
}

// Checks the counter against an independent walk: the generator here has the same seed, 42, and is
// read once per trial, so both sides see the same draws in the same order.
TEST(RandomCalcTest, SeededDrawsCountEachRunOfSuccessesByTheLevelItReached) {
    engine::Log::SetStderr(false);
    const float chance = 0.35f;
    const int count = 200;
    // The same walk done by hand over the same draws.
    engine::Random random(42);
    // Starts with one count at level 0, like the entry the simulator begins with.
    std::vector<int> reached(1, 1);
    size_t level = 0;
    for (int i = 0; i < count; ++i) {
        // The chance is that of failing: only a draw strictly above 0.35 climbs.
        if (random.Value() > chance) {
            ++level;
            // The level rises by one at a time, so one new entry is enough to reach it.
            if (level >= reached.size()) reached.push_back(0);
            ++reached[level];
        } else {
            // A failure counts at level 0, not at the level lost. Success, success, failure turns
            // {1} into {1, 1}, {1, 1, 1} and then {2, 1, 1}.
            ++reached[0];
            level = 0;
        }
    }
    const std::vector<EnchantInfo> counter = Simulate(count, chance, 42);
    // Stops here on unequal sizes, because the loop below indexes both lists with the same i.
    ASSERT_EQ(counter.size(), reached.size());
    int total = 0;
    for (size_t i = 0; i < counter.size(); ++i) {
        EXPECT_EQ(counter[i].index, static_cast<int>(i));
        EXPECT_EQ(counter[i].enchant, static_cast<int>(i));
        EXPECT_EQ(counter[i].count, reached[i]);
        total += counter[i].count;
    }
    EXPECT_EQ(total, count + 1);  // one count per trial, and the entry it starts with
    EXPECT_EQ(Simulate(count, chance, 42), counter);  // the same seed, the same result
    engine::Log::SetStderr(true);
}

TEST(FastTeleportTest, OneButtonPerFinitePointAndNoneWithoutPoints) {
    engine::Engine engine;
    engine::LogCapture log;
    engine::DebugGui& gui = engine.System<engine::DebugGui>();
    FastTeleport* panel = engine.CreateObject("panel").AddComponent<FastTeleport>();
    gui.RunPass();
    EXPECT_TRUE(gui.lastPass().empty());
    // The middle point is infinite and gets no button. The others keep their place in the list, so
    // the last label carries 2, not 1.
    panel->teleportPoint = {{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}, {1, 2, 3}};
    gui.RunPass();
    // A second pass over the same points: the buttons must not pile up to four, and the bad point
    // must not be reported again.
    gui.RunPass();
    ASSERT_EQ(gui.lastPass().size(), 2u);
    EXPECT_EQ(gui.lastPass()[0].label, " 1- 0 ");
    EXPECT_EQ(gui.lastPass()[1].label, " 1- 2 ");
    EXPECT_FLOAT_EQ(gui.lastPass()[1].width, FastTeleport::kButtonWidth);
    int reports = 0;
    for (const std::string& line : log.texts())
        if (line.find("point 1 is not finite") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST(OpenUrlTest, OnlyWebAddressesAreOpened) {
    engine::Engine engine;
    engine::LogCapture log;
    OpenUrl* link = engine.CreateObject("link").AddComponent<OpenUrl>();
    // These include a file address, a script address and plain shell text; none of them starts
    // with a web scheme.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "; rm -rf /", ""}) {
        link->url = refused;
        EXPECT_FALSE(link->OpenUrld()) << refused;
    }
    // The same component that has just refused addresses still opens a web one, so a refusal does
    // not lock it.
    link->url = "https://tharnvale.example/support";
    EXPECT_TRUE(link->OpenUrld());
}

TEST(ClickPointerTest, TheFirstTouchSwapsTheTwoObjectsOnce) {
    engine::Engine engine;
    engine::SceneObject& first = engine.CreateObject("first");
    engine::SceneObject& second = engine.CreateObject("second");
    // The two objects start in opposite states, so a swap shows on both.
    second.SetActive(false);
    ClickPointer* swap = engine.CreateObject("swap").AddComponent<ClickPointer>();
    swap->objects = {&first, &second};
    // A frame without a touch must change nothing.
    engine.Frame(0.01f);
    EXPECT_TRUE(first.activeSelf());
    engine.System<engine::Input>().BeginTouch(0, {10, 10});
    engine.Frame(0.01f);
    // A second frame after the touch: a swap repeated on each frame would bring the first object
    // back and fail the checks below.
    engine.Frame(0.01f);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(second.activeSelf());
    EXPECT_TRUE(swap->shooted);
    // Once per lifetime: put back, touched again, it stays.
    first.SetActive(true);
    engine.Frame(0.01f);
    EXPECT_TRUE(first.activeSelf());
}

TEST(BrokenPrefabInstanciatedTest, OneInstanceOfEachKnownTemplate) {
    engine::Engine engine;
    engine::LogCapture log;
    engine.Frame(0.01f);
    BrokenPrefabInstanciated* maker =
        engine.CreateObject("maker").AddComponent<BrokenPrefabInstanciated>();
    // One known and one unknown name, so that the error can be tied to the unknown one alone.
    maker->x = {"StepDust", "NoSuchTemplate"};
    EXPECT_TRUE(engine::RunEditorCommand(maker->gameObject(), "WQE"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no template 'NoSuchTemplate'"));
    EXPECT_FALSE(log.Contains("no template 'StepDust'"));
}

}  // namespace
}  // namespace tharnvale::testing
