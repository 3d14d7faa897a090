/*
 * Builds object trees from named JSON templates and checks what comes back: the tree, the
 * callbacks bound to it, the error text and the logged lines. Each test hands Build a parent under
 * the fixture's root and a callback table mapping names used in the template to lambdas. The
 * templates come from the test data folder that the fixture sets as its assets directory, so tap
 * points, object names and depths here must agree with those files.
 */
#include <gmock/gmock.h>

#include "engine/core/component_registry.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_templates.h"
#include "ui_fixture.h"

namespace engine::testing {

// Builds its own row template in Awake, with its own table, as list windows do.
class RowFiller : public Component {
public:
    int rowPresses = 0;

protected:
    void Awake() override {
        UICallbackTable table;
        table.Add("OnRow", [this] { ++rowPresses; });
        gameObject().engine().System<UITemplates>().Build("Row", &transform(), table);
    }
};
// No test adds a RowFiller in code. It arrives on the window built from ListWindow, so the type
// has to be registered for the template to name it.
ENGINE_COMPONENT(RowFiller);

namespace {

using ::testing::HasSubstr;

class TemplatesTest : public UIFixture {
protected:
    UITemplates& templates() { return engine.System<UITemplates>(); }
    size_t RootChildren() const { return root->transform().childCount(); }
};

TEST_F(TemplatesTest, BuildsTheTreeAndBindsEveryNamedCallback) {
    std::vector<std::string> calls;
    UICallbackTable table;
    table.Add("OnPlay", [&] { calls.push_back("play"); })
        .Add("OnAnyControl", [&] { calls.push_back("any"); })
        .Add("OnVolume", [&] { calls.push_back("volume"); })
        .Add("OnName", [&] { calls.push_back("name"); });
    std::string error;
    SceneObject* window = templates().Build("TinyWindow", &root->transform(), table, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->transform().parent(), &root->transform());
    EXPECT_EQ(window->GetComponent<UIPanel>()->depth(), 5);
    EXPECT_EQ(window->transform().Find("Status")->gameObject().GetComponent<UILabel>()->text(),
              "Ready");

    // One tap runs two callbacks, OnPlay and then OnAnyControl. OnName is bound too but nothing
    // edits the name, so the exact list below also shows that it did not fire.
    Tap({0, -200});
    window->transform().Find("Volume")->gameObject().GetComponent<UISlider>()->SetValue(0.9f);
    EXPECT_EQ(calls, (std::vector<std::string>{"play", "any", "volume"}));
}

TEST_F(TemplatesTest, AnUnknownCallbackNamesTheTemplateAndTheWidgetAndBuildsNothing) {
    UICallbackTable table;
    table.Add("OnOk", [] {});
    // Taken before the build, so that an equal count afterwards shows a failed build leaves no
    // object anywhere, not just none under the root.
    const size_t objects = engine.ObjectCount();
    std::string error;
    EXPECT_EQ(templates().Build("BadCallback", &root->transform(), table, &error), nullptr);
    EXPECT_EQ(error,
              "ui/BadCallback.json: BadWindow/Panel/Quit (UIButton) 'onClick': unknown callback "
              "'OnQiut'");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown callback 'OnQiut'"));
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_EQ(RootChildren(), 0u);
}

TEST_F(TemplatesTest, MissingAndMalformedTemplatesAreErrorsNamingTheFile) {
    std::string error;
    EXPECT_EQ(templates().Build("NoSuchWindow", &root->transform(), {}, &error), nullptr);
    EXPECT_THAT(error, HasSubstr("ui/NoSuchWindow.json"));
    EXPECT_EQ(templates().Build("BadField", &root->transform(), {}, &error), nullptr);
    EXPECT_THAT(error, HasSubstr("ui/BadField.json"));
    EXPECT_THAT(error, HasSubstr("'Name'"));
    EXPECT_THAT(error, HasSubstr("expected none, integer or alphanumeric, got 'letters'"));
    EXPECT_EQ(RootChildren(), 0u);
}

// A sprite without a picture is one warning the first time its template is read, naming both;
// the window is still built, and a sprite that is there or names nothing says nothing.
TEST_F(TemplatesTest, AMissingSpriteIsOneWarningNamingTheTemplateAndTheSprite) {
    // Hides the fixture's member of the same name, so the warnings gathered below are read from
    // this capture.
    LogCapture log;
    ASSERT_TRUE(templates().Build("MissingSprite", &root->transform(), {}));
    ASSERT_TRUE(templates().Build("MissingSprite", &root->transform(), {}));
    std::vector<std::string> warnings;
    for (const LogLine& line : log.lines())
        if (line.level == LogLevel::Warning) warnings.push_back(line.text);
    // A single entry demands exactly one warning, although the template was built twice.
    EXPECT_THAT(warnings, ::testing::ElementsAre(
                              "ui/MissingSprite.json: no sprite 'Common/nowhere' (drawn as a "
                              "placeholder)"));
}

// RowFiller's table and the one here both hold an OnRow. The row tap must count on RowFiller alone
// (1 against 0), and the close tap must still reach the outer table.
TEST_F(TemplatesTest, ANestedBuildKeepsItsOwnBindings) {
    int outerRow = 0, closes = 0;
    UICallbackTable table;
    table.Add("OnRow", [&] { ++outerRow; }).Add("OnClose", [&] { ++closes; });
    SceneObject* window = templates().Build("ListWindow", &root->transform(), table);
    ASSERT_NE(window, nullptr);
    Tap({0, 0});    // the row
    Tap({300, 0});  // the close button
    EXPECT_EQ(window->GetComponent<RowFiller>()->rowPresses, 1);
    EXPECT_EQ(outerRow, 0);
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace engine::testing
