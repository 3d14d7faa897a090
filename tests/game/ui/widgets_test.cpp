/*
 * Checks single widgets by calling their press, drag and set methods directly, with no window
 * around them. The fixture makes a button with a collider and a label on a scene object, and each
 * test adds the parts it needs and then reads the events, colours and texts that result. A click
 * is OnPress(true) followed by OnPress(false), and a drag between the two can cancel it.
 */
#include <gmock/gmock.h>

#include "engine/core/engine.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_label.h"
#include "game/ui/widgets/context_tabs.h"
#include "game/ui/widgets/plus_minus_buttons.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale::testing {
namespace {

class WidgetTest : public ::testing::Test {
protected:
    // Works for button types with a uILabel member. The component belongs to its scene object, so
    // tests do not delete the pointer.
    template <class B>
    B* MakeButton(const char* name) {
        engine::SceneObject& o = engine.CreateObject(name);
        o.AddComponent<engine::UICollider>();
        auto* button = o.AddComponent<B>();
        button->uILabel = o.AddComponent<engine::UILabel>();
        return button;
    }
    engine::Engine engine;
};

struct DragCase {
    const char* button;
    // One step of the drag, not its total.
    engine::Vector2 drag;
    bool fires;
};

TEST_F(WidgetTest, ADragJustPastTheThresholdCancelsTheRelease) {
    // The limit applies to the squared length of a step: 8 * 8 + 4 * 4 = 80 still fires and 9 * 9
    // = 81 does not. The lobby button is stricter: 45 fires and 49 does not.
    const DragCase cases[] = {
        {"text", {8, 4}, true},    // 80: still a press
        {"text", {9, 0}, false},   // 81
        {"text", {4, 4}, true},    // small steps never add up
        {"lobby", {6, 3}, true},   // 45
        {"lobby", {7, 0}, false},  // 49
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.drag.x));
        int fired = 0;
        if (std::string(c.button) == "text") {
            auto* b = MakeButton<SimpleTextButton>("Text");
            b->Pressed += [&](int) { ++fired; };
            b->OnPress(true);
            // Five equal steps. For {4, 4} each is 32, under the limit, though together they reach
            // {20, 20}, or 800; the release still fires because steps are judged one by one.
            for (int i = 0; i < 5; ++i) b->OnDrag(c.drag);
            b->OnPress(false);
        } else {
            auto* b = MakeButton<SimpleLobbyButton>("Lobby");
            b->Pressed += [&](std::string) { ++fired; };
            b->OnPress(true);
            b->OnDrag(c.drag);
            b->OnPress(false);
        }
        EXPECT_EQ(fired, c.fires ? 1 : 0);
    }
}

TEST_F(WidgetTest, CantPressMarksWhiteAndBlocksGreyAllows) {
    auto* b = MakeButton<SimpleSpriteButton>("Sprite");
    b->uISprite = b->gameObject().AddComponent<engine::UISprite>();
    b->enabledSpriteName = "on";
    b->disabledSpriteName = "off";
    // The colours run against the usual habit: a blocked button has the white label and a usable
    // one the grey.
    b->CantPress(true);
    EXPECT_FALSE(b->pressable());
    EXPECT_EQ(b->uILabel->color(), engine::Color::white());
    EXPECT_EQ(b->GetIcon(), "off");
    b->CantPress(false);
    EXPECT_TRUE(b->pressable());
    EXPECT_EQ(b->uILabel->color(), engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(b->GetIcon(), "on");
}

TEST_F(WidgetTest, LobbyNamesShowAsTypedAndCapped) {
    auto* b = MakeButton<SimpleLobbyButton>("Lobby");
    b->SetText("[ff0000]Bjorn the Unbelievably Long-Named");
    // The colour tag is kept as typed characters and counts toward the cap: 8 for the tag and 16
    // of the name make 24.
    EXPECT_EQ(b->uILabel->renderedText(), "[ff0000]Bjorn the Unbeli");
}

TEST_F(WidgetTest, PlusMinusTakesBackOnlyAddedPoints) {
    auto* pm = engine.CreateObject("PM").AddComponent<PlusMinusButtons>();
    pm->plusButton = MakeButton<SimpleSpriteButton>("Plus");
    pm->minusButton = MakeButton<SimpleSpriteButton>("Minus");
    std::vector<int> changes;
    // Packs row and change into one number: for row 2, +1 gives 21 and -1 gives 19.
    pm->Changed += [&](int index, int d) { changes.push_back(index * 10 + d); };
    // Called after both buttons are assigned, so that it can work with them.
    pm->Initialize();
    pm->Prepare(2);
    // Nothing has been added yet, so there is nothing to take back and the minus button is hidden.
    EXPECT_FALSE(pm->minusButton->gameObject().activeSelf());
    pm->plusButton->OnPress(true);
    pm->plusButton->OnPress(false);
    pm->Remove();
    // The one added point is already gone, so this call reports no change.
    pm->Remove();
    EXPECT_THAT(changes, ::testing::ElementsAre(21, 19));
    EXPECT_FALSE(pm->minusButton->gameObject().activeSelf());
}

TEST_F(WidgetTest, InfoModulFillsMissingTextsWithADash) {
    auto* info = engine.CreateObject("Info").AddComponent<InfoModul>();
    for (int i = 0; i < 3; ++i)
        info->optionalLabel.push_back(engine.CreateObject("L").AddComponent<engine::UILabel>());
    // Two texts for three labels: the spare label gets a dash, so no text from earlier contents
    // stays.
    info->SetsInfo({"Damage", "12"});
    EXPECT_EQ(info->optionalLabel[2]->text(), "-");
    EXPECT_EQ(info->optionalLabel[1]->text(), "12");
}

}  // namespace
}  // namespace tharnvale::testing
