// The immediate-mode debug pass: what a pass records, a press counting for the next pass
// only, and drawers that leave during a pass; and components' named editor commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/editor_commands.h"
#include "engine/core/engine.h"
#include "engine/ui/debug_gui.h"

namespace engine {
namespace {

// Draws one button, 130 wide, for each label in a pass and logs the label whenever Button returns
// true, so `pressed` holds one entry for each press delivered over all passes.
class Panel final : public DebugGuiDrawer {
public:
    explicit Panel(std::vector<std::string> labels) : labels(std::move(labels)) {}
    void OnDebugGui(DebugGui& gui) override {
        for (const std::string& l : labels)
            if (gui.Button(l, 130)) pressed.push_back(l);
        // Leaves only after its own buttons are drawn and while RunPass is still going through the
        // drawers, so the current pass keeps those buttons.
        if (leaveDuringPass) gui.Remove(this);
    }
    std::vector<std::string> labels;
    std::vector<std::string> pressed;
    bool leaveDuringPass = false;
};

TEST(DebugGuiTest, APassRecordsEachButtonAndAPressCountsOnceInTheNextPass) {
    Engine engine;
    DebugGui& gui = engine.System<DebugGui>();
    Panel a({" 1- 0 ", " 1- 1 "}), b({"Other"});
    gui.Add(&a);
    gui.Add(&b);
    gui.Add(&a);                        // once only
    EXPECT_FALSE(gui.Press(" 1- 1 "));  // nothing drawn yet
    gui.RunPass();
    // Two labels from a and one from b. If the second Add of a counted, there would be five.
    ASSERT_EQ(gui.lastPass().size(), 3u);
    EXPECT_EQ(gui.lastPass()[1].label, " 1- 1 ");
    EXPECT_FLOAT_EQ(gui.lastPass()[1].width, 130);
    EXPECT_TRUE(gui.Press(" 1- 1 "));
    EXPECT_FALSE(gui.Press("missing"));
    // The first of these passes hands the press to a; the second would log it again if the press
    // were kept.
    gui.RunPass();
    gui.RunPass();
    EXPECT_EQ(a.pressed, std::vector<std::string>{" 1- 1 "});
    EXPECT_TRUE(b.pressed.empty());

    // A press whose button is gone by the next pass is dropped.
    gui.Press("Other");
    // With no labels b draws nothing in the next pass. The label then comes back, so a press still
    // being kept would show up in b.pressed.
    b.labels.clear();
    gui.RunPass();
    b.labels = {"Other"};
    gui.RunPass();
    EXPECT_TRUE(b.pressed.empty());
}

TEST(DebugGuiTest, ADrawerThatLeavesDuringAPassIsNotAskedAgain) {
    Engine engine;
    DebugGui& gui = engine.System<DebugGui>();
    Panel a({"A"}), b({"B"});
    a.leaveDuringPass = true;
    gui.Add(&a);
    gui.Add(&b);
    gui.RunPass();
    // Both buttons are there: a drew before leaving, and b, which comes after it, is still asked.
    EXPECT_EQ(gui.lastPass().size(), 2u);
    gui.RunPass();
    ASSERT_EQ(gui.lastPass().size(), 1u);
    EXPECT_EQ(gui.lastPass()[0].label, "B");
}

class Counter final : public Component, public EditorCommandSource {
public:
    std::vector<Command> EditorCommands() override {
        return {{"dd", [this] { ++runs; }}, {"reset", [this] { runs = 0; }}};
    }
    int runs = 0;
};

TEST(EditorCommandsTest, AnObjectRunsTheCommandItsComponentsOfferByName) {
    Engine engine;
    SceneObject& object = engine.CreateObject("Calc");
    Counter* counter = object.AddComponent<Counter>();
    EXPECT_TRUE(RunEditorCommand(object, "dd"));
    EXPECT_TRUE(RunEditorCommand(object, "dd"));
    EXPECT_EQ(counter->runs, 2);
    std::vector<std::string> offered;
    // An unknown name runs nothing and fills the list with the names on offer, in the order
    // EditorCommands returns them.
    EXPECT_FALSE(RunEditorCommand(object, "WQE", &offered));
    EXPECT_EQ(offered, (std::vector<std::string>{"dd", "reset"}));
    EXPECT_EQ(counter->runs, 2);
}

}  // namespace
}  // namespace engine
