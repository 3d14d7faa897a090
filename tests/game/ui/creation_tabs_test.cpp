/*
 * Drives the tabs of the character creation window and checks what each edit leaves in the
 * previewed look. A test opens the window, brings a tab up with ActivateTab, finds a widget by its
 * path, acts on it and reads creation.look or the calls recorded since the last TakeCalls. Some
 * tests also write creation.look directly, and where the widgets have to follow, they show the tab
 * again or call ForceUpdate first. Typed channel text is checked without a window.
 */
#include <gmock/gmock.h>

#include "creation_fixture.h"
#include "engine/ui/ui_texture_sizes.h"
#include "game/ui/creation/creation_tabs.h"
#include "game/ui/creation/creation_widgets.h"

namespace tharnvale::testing {
namespace {

const char* kFace = "Tabs/CustomizationTab/Face";

// The numbers beside the rows are squared drag lengths. A tone button still fires at 3*3 + 1*1 =
// 10 and not at 3*3 + 2*2 = 13, while a hair button holds out to 80 and gives up at 81, so one
// threshold shared by all three widgets would fail here.
TEST_F(CreationTest, EachWidgetCancelsItsPressPastItsOwnDragThreshold) {
    Open();
    window->transform()
        .Find("Tabs")
        ->gameObject()
        .GetComponent<ContextButtonsSwitcher>()
        ->ActivateTab(1);
    auto* tone = At<ColorButton>("Tabs/AppearanceTab/colorButtons/Tone1");
    auto* preset = At<PresetButton>("Tabs/AppearanceTab/uIScrollView/uIGrid/Preset1");
    At<ContextButtonsSwitcher>(kFace)->ActivateTab(4);
    auto* hair = At<HairButton>(std::string(kFace) + "/Hair/HrScrollView/grid/Hair0");
    ASSERT_TRUE(tone && preset && hair);
    struct Case {
        const char* widget;
        engine::Vector2 drag;
        bool fires;
    };
    const Case cases[] = {
        {"tone", {3, 1}, true},                                                       // 10
        {"tone", {3, 2}, false},                                                      // 13
        {"preset", {1, 3}, true}, {"preset", {2, 3}, false}, {"hair", {8, 4}, true},  // 80
        {"hair", {9, 0}, false},                                                      // 81
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + " " + std::to_string(c.drag.x));
        // Each field starts from a value its button does not write, so a press that fires shows
        // up. Hair0 writes HrID 0, which could not be told from an untouched field that began at
        // 0.
        creation.look.SkinColor = 0.0f;
        creation.look.HrID = -5;
        creation.look.Name = "none";
        // As a std::string the name is compared by its letters; == on two const char pointers
        // would compare addresses.
        const std::string widget = c.widget;
        if (widget == "tone") {
            Press(*tone, {c.drag});
            EXPECT_EQ(creation.look.SkinColor != 0.0f, c.fires);
        } else if (widget == "preset") {
            Press(*preset, {c.drag});
            EXPECT_EQ(creation.look.Name == "Youth", c.fires);
        } else {
            Press(*hair, {c.drag});
            EXPECT_EQ(creation.look.HrID == 0, c.fires);
        }
    }
}

TEST_F(CreationTest, TypedChannelsReadAsWholeNumbersClampedToTheByteRange) {
    struct Case {
        const char* text;
        // Empty stands for a text that is no whole number, which is a different answer from a
        // channel of 0.
        std::optional<int> read;
    };
    // Numbers outside 0 to 255 go to the nearer end, even one of twenty digits that is too large
    // for a 64-bit integer. A text that only starts as a number, such as 12a, is refused as a
    // whole and not read as 12.
    const Case cases[] = {
        {"0", 0},
        {"128", 128},
        {"255", 255},
        {"300", 255},
        {"-5", 0},
        {"-0", 0},
        {"99999999999999999999", 255},
        {"", {}},
        {"-", {}},
        {"12a", {}},
        {"1.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorRGBSlidersWidget::ReadChannel(c.text), c.read);
    }
}

TEST_F(CreationTest, TheColourWidgetEditsTheEyeColourAndKeepsItsSaturation) {
    Open();
    // The alpha of the eye colour holds the saturation and has a slider of its own. The colour is
    // set before the tab is shown, so that showing it fills the widgets: 0.2 * 255 = 51 in the red
    // field, 0.3 on the saturation slider.
    creation.look.EyeColor = {0.2f, 0.2f, 0.2f, 0.3f};
    At<ContextButtonsSwitcher>("Tabs")->ActivateTab(2);  // customization: the eyes first
    auto* widget = At<ColorRGBSlidersWidget>(kColorWidgetPath);
    auto* saturation = At<engine::UISlider>(kSaturateSliderPath);
    ASSERT_TRUE(widget && saturation);
    EXPECT_NEAR(saturation->value(), 0.3f, 1e-6);
    // One colour widget serves both eyes and hair and is moved for each: y is -100 here and 0 on
    // the hair tab below.
    EXPECT_FLOAT_EQ(widget->transform().localPosition().y, -100.0f);
    EXPECT_EQ(widget->inputRGB[0]->text(), "51");

    // One Submit takes all three fields. 300 is cut to 255 and gives red 1.0, -5 becomes 0, and 51
    // / 255 gives blue 0.2; the fields are rewritten with the clamped numbers, and alpha keeps its
    // 0.3.
    widget->inputRGB[0]->SetText("300");
    widget->inputRGB[1]->SetText("-5");
    widget->inputRGB[2]->SetText("51");
    widget->inputRGB[2]->Submit();
    EXPECT_EQ(widget->inputRGB[0]->text(), "255");
    EXPECT_EQ(widget->inputRGB[1]->text(), "0");
    EXPECT_FLOAT_EQ(widget->sliderRGB[0]->value(), 1.0f);
    EXPECT_NEAR(creation.look.EyeColor.b, 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(creation.look.EyeColor.a, 0.3f);

    // A text that is no number stops the handling: nothing changes.
    widget->inputRGB[1]->SetText("");
    widget->inputRGB[1]->Submit();
    EXPECT_FLOAT_EQ(creation.look.EyeColor.r, 1.0f);
    EXPECT_EQ(widget->inputRGB[0]->text(), "255");

    saturation->SetValue(0.8f);
    EXPECT_FLOAT_EQ(creation.look.EyeColor.a, 0.8f);
    // A colour slider must not put back the saturation of 0.3 that the widget was opened with. The
    // field shows 127 because 0.5 * 255 = 127.5 is cut, not rounded.
    widget->sliderRGB[1]->SetValue(0.5f);
    EXPECT_FLOAT_EQ(creation.look.EyeColor.g, 0.5f);
    EXPECT_FLOAT_EQ(creation.look.EyeColor.a, 0.8f);
    EXPECT_EQ(widget->inputRGB[1]->text(), "127");

    // The hair tab rebinds the same widget; its colour gets alpha 1.
    creation.look.HrColor = {0, 0, 0, 0};
    At<ContextButtonsSwitcher>(kFace)->ActivateTab(4);
    EXPECT_FLOAT_EQ(widget->transform().localPosition().y, 0.0f);
    widget->sliderRGB[0]->SetValue(0.25f);
    EXPECT_FLOAT_EQ(creation.look.HrColor.r, 0.25f);
    EXPECT_FLOAT_EQ(creation.look.HrColor.a, 1.0f);
    // Red went to the hair at 0.25, so an eye colour still at 1.0 proves that the earlier binding
    // is gone.
    EXPECT_FLOAT_EQ(creation.look.EyeColor.r, 1.0f);
}

TEST_F(CreationTest, AShapeSliderHandsOnWeightsOfOneToAHundred) {
    Open();
    At<ContextButtonsSwitcher>("Tabs")->ActivateTab(2);
    At<ContextButtonsSwitcher>(kFace)->ActivateTab(3);
    auto* slider = At<BlendShapeSlider>(std::string(kFace) + "/Shape/UIScrollView/grid/Shape2");
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);  // the record's 40
    struct Case {
        float value;
        float weight;
    };
    // The weight is the value times 100 with a floor of 1: 0.5 gives 50, while 0.004 would give
    // 0.4 and is raised to 1, just as 0 is.
    for (const Case c :
         {Case{0.0f, 1.0f}, Case{0.004f, 1.0f}, Case{0.5f, 50.0f}, Case{1.0f, 100.0f}}) {
        slider->Set(c.value, false);
        EXPECT_FLOAT_EQ(slider->Weight(), c.weight);
    }
    // A drag reports the weight before the thumb moves, and keeps the list from scrolling.
    slider->Set(0.0f, false);
    // Drops the calls recorded so far, so that the list below holds the drag's report alone.
    TakeCalls();
    slider->OnDrag({5, 0});
    EXPECT_THAT(TakeCalls(), ::testing::ElementsAre("shape 2 1"));
    EXPECT_FALSE(slider->UIDragScrollView->enabled());
}

TEST_F(CreationTest, AShapeIdOutsideTheShapesIsAnErrorAndGetsNoSlider) {
    auto* tab = engine.CreateObject("Odd").AddComponent<BlendShapeTab>();
    // Shape 1 exists and 7 does not, so Init makes one slider and goes on after the error.
    tab->blendShapesIDs = {1, 7};
    tab->Init();
    EXPECT_EQ(tab->shapesSliders.size(), 1u);
    EXPECT_TRUE(log.Contains("BlendShapeTab 'Odd': face shape 7 is not among the 4 shapes"));

    // A record with fewer weights than the shapes: that shape's slider goes while it shows.
    Open();
    auto* shape3 =
        At<BlendShapeSlider>("Tabs/CustomizationTab/Face/Shape/UIScrollView/grid/Shape3");
    ASSERT_NE(shape3, nullptr);
    // Three weights end at index 2, so shape 3 has none. Its slider is only deactivated, which is
    // why it can come back with 40 / 100 = 0.4 once the fourth weight is there.
    creation.look.BlendShapes = {10, 20, 30};
    window->ForceUpdate();
    EXPECT_FALSE(shape3->gameObject().activeSelf());
    EXPECT_TRUE(log.Contains("BlendShapeTab 'Shape': the preview has no weight for face shape 3"));
    creation.look.BlendShapes = {10, 20, 30, 40};
    window->ForceUpdate();
    EXPECT_TRUE(shape3->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(shape3->value(), 0.4f);
}

TEST_F(CreationTest, AFemalePreviewWearsOnlyTheSecondHeadObject) {
    Open();
    // Gender is set before the head tab is shown, since the showing settles which slot is selected
    // and whether the first is locked. An id of -1 means an empty slot, drawn with the ScrollBG
    // icon.
    creation.look.Gender = 1;
    creation.look.SecondSpecial_ID = -1;
    At<ContextButtonsSwitcher>("Tabs")->ActivateTab(2);
    At<ContextButtonsSwitcher>(kFace)->ActivateTab(5);
    auto* head = At<SpecialTab>(std::string(kFace) + "/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->selectedSlot, 1);
    EXPECT_TRUE(head->firstLocked);
    ASSERT_EQ(head->specialObjects.size(), 1u);
    EXPECT_EQ(head->specialObjects[0]->GetIcon(), "Circlet");
    EXPECT_EQ(head->spriteSlots[1]->GetIcon(), "ScrollBG");

    Press(*head->specialObjects[0]);
    // The only button in the list, at position 0, stores 1: what is written is the object's own id
    // and not its place in the list.
    EXPECT_EQ(creation.look.SecondSpecial_ID, 1);
    EXPECT_EQ(head->spriteSlots[1]->GetIcon(), "Circlet");
    // The first slot refuses to be chosen while she stays female.
    head->FirstSlot(0);
    EXPECT_EQ(head->selectedSlot, 1);
    head->ClearCurrent();
    EXPECT_EQ(creation.look.SecondSpecial_ID, -1);
    EXPECT_EQ(creation.look.FirstSpecial_ID, -1);  // the first slot untouched
    EXPECT_EQ(head->spriteSlots[1]->GetIcon(), "ScrollBG");

    // A male preview may choose either slot; each showing starts on the second.
    creation.look.Gender = 0;
    At<ContextButtonsSwitcher>(kFace)->ActivateTab(4);
    At<ContextButtonsSwitcher>(kFace)->ActivateTab(5);
    EXPECT_FALSE(head->firstLocked);
    head->FirstSlot(0);
    EXPECT_EQ(head->selectedSlot, 0);
    // Choosing the other slot also refills the list, so position 0 now holds a Beard where it held
    // the Circlet.
    EXPECT_EQ(head->specialObjects[0]->GetIcon(), "Beard");
}

TEST_F(CreationTest, TheSkinStripIsANamedPictureOfItsPixels) {
    Open();
    auto& sizes = engine.System<engine::UITextureSizes>();
    const engine::TexturePicture* picture = sizes.FindPicture(AppearanceTab::kSkinTexture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 2);
    // Two pixels of four bytes each, an opaque white one and then an opaque black one, which makes
    // the picture one row high.
    EXPECT_THAT(picture->rgba, ::testing::ElementsAre(255, 255, 255, 255, 0, 0, 0, 255));
    EXPECT_EQ(At<engine::UITexture>("Tabs/AppearanceTab/skinColorGradient/skinGradient")->texture(),
              AppearanceTab::kSkinTexture);
    // A picture of 2 by 2 needs 16 bytes. With 3 it is refused, and nothing is stored under the
    // name.
    EXPECT_FALSE(sizes.RegisterPicture("Odd", 2, 2, {1, 2, 3}));
    EXPECT_EQ(sizes.FindPicture("Odd"), nullptr);
}

}  // namespace
}  // namespace tharnvale::testing
