/*
 * Checks how text is cleaned on its way into labels and input fields, and what an input field
 * reports when it changes. Tables of cases drive the parameterised tests for label rendering and
 * input cleaning, while the InputTest fixture holds a live field whose listeners write down each
 * change and submit. The last test builds a field and its label from inline JSON to check that the
 * two stay in step.
 */
#include "engine/core/fields.h"
#include "engine/core/scenes.h"
#include "engine/ui/markup.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

// A maxLength of 0 means no cap, and plain leaves markup tags standing as ordinary characters.
struct LabelCase {
    const char* text;
    bool plain;
    int maxLength;
    const char* shown;
};

class LabelRendering : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelRendering, KeepsTheTextAndDrawsItWithMarkupAndCapApplied) {
    const LabelCase& c = GetParam();
    Engine engine;
    UILabel* label = engine.CreateObject("Name").AddComponent<UILabel>();
    label->SetPlainText(c.plain);
    label->SetMaxLength(c.maxLength);
    label->SetText(c.text);
    // The label keeps its source text untouched, tags and invalid bytes included; markup, cap and
    // byte repair show only in renderedText().
    EXPECT_EQ(label->text(), c.text);
    EXPECT_EQ(label->renderedText(), c.shown);
}

// Colour tags take 6 or 8 hex digits in either case and [80] takes two, so the 4 digits of [ff00]
// and the 7 of [fff0000] stay as text, as does the capital [B]. With markup on, tags cost nothing
// against the cap: 6 keeps three characters before the tag and three after it. In plain mode they
// count, so a cap of 5 leaves "[ff00". A byte that is not valid UTF-8 is drawn as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Texts, LabelRendering,
    ::testing::Values(LabelCase{"[ff0000]Red[-] text", false, 0, "Red text"},
                      LabelCase{"[ff0000]Red[-] text", true, 0, "[ff0000]Red[-] text"},
                      LabelCase{"[FF00FF80]Pink", false, 0, "Pink"},
                      LabelCase{"[80]half [b]bold[/b] [i]it[/i] [u]u[/u] [s]s[/s] [c]c[/c]", false,
                                0, "half bold it u s c"},
                      LabelCase{"H[sub]2[/sub]O x[sup]2[/sup] [url=http://a/b]link[/url]", false, 0,
                                "H2O x2 link"},
                      LabelCase{"[not a tag] [zz] [ff00] [fff0000] [B]", false, 0,
                                "[not a tag] [zz] [ff00] [fff0000] [B]"},
                      LabelCase{"open [ff0000", false, 0, "open [ff0000"},
                      // The cap counts code points of what is drawn, never splitting a character.
                      LabelCase{"\xC3\x85sa[ff0000]Bj\xC3\xB8rn", false, 6, "\xC3\x85saBj\xC3\xB8"},
                      LabelCase{"[ff0000]Bj\xC3\xB8rn", true, 5, "[ff00"},
                      LabelCase{"Short", true, 10, "Short"},
                      LabelCase{"ab\xFF", true, 0, "ab\xEF\xBF\xBD"}));

// The length is in bytes and covers both brackets; 0 means that no complete tag starts at that
// position, as with a lone "[" at the end of the text.
TEST(Markup, TagLengthsAtAPosition) {
    EXPECT_EQ(MarkupTagLength("a[-]b", 1), 3u);
    EXPECT_EQ(MarkupTagLength("a[-]b", 0), 0u);
    EXPECT_EQ(MarkupTagLength("[url=x]", 0), 7u);
    EXPECT_EQ(MarkupTagLength("[", 0), 0u);
    // The first "[" opens no tag and is kept, "[b]" is removed, and the last "]" is kept.
    EXPECT_EQ(StripMarkup("[[b]]"), "[]");
}

// A limit of 0 means unlimited.
struct InputCase {
    UIInputValidation validation;
    int limit;
    const char* typed;
    const char* kept;
};

class InputCleaning : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputCleaning, DropsRefusedCharactersAndCutsAtTheLimit) {
    const InputCase& c = GetParam();
    EXPECT_EQ(UIInput::Clean(c.typed, c.validation, c.limit), c.kept);
}

// Refused characters do not use up the limit: "x-12345" with limit 3 loses the x and then keeps
// "-12". Integer takes a minus only as the first kept character, so "-12a3-4" gives "-1234". Some
// literals are split because a hex escape swallows every hex digit after it: "\x85" followed
// directly by 2 would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Validation, InputCleaning,
    ::testing::Values(
        InputCase{UIInputValidation::None, 5, "Hello world", "Hello"},
        InputCase{UIInputValidation::None, 3, "\xC3\x85sa Bj", "\xC3\x85sa"},
        InputCase{UIInputValidation::None, 0, "ok\xFF", "ok\xEF\xBF\xBD"},
        InputCase{UIInputValidation::Integer, 0, "-12a3-4", "-1234"},
        InputCase{UIInputValidation::Integer, 3, "x-12345", "-12"},
        InputCase{UIInputValidation::Alphanumeric, 0,
                  "Ab_1 \xC3\x85"
                  "2",
                  "Ab12"},
        // Names: printable text of any script; controls (C0, DEL, C1) and
        // line and paragraph separators go, and the limit counts code points.
        InputCase{UIInputValidation::Name, 0, "\xC3\x85sa Bj\xC3\xB8rn", "\xC3\x85sa Bj\xC3\xB8rn"},
        InputCase{UIInputValidation::Name, 0,
                  "A\tb\nc\rd\x7F"
                  "e",
                  "Abcde"},
        InputCase{UIInputValidation::Name, 0,
                  "a\xC2\x85"
                  "b\xC2\xA0"
                  "c",
                  "ab\xC2\xA0"
                  "c"},
        InputCase{UIInputValidation::Name, 0,
                  "a\xE2\x80\xA8"
                  "b\xE2\x80\xA9"
                  "c",
                  "abc"},
        InputCase{UIInputValidation::Name, 3, "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE5\xBA\x9C",
                  "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD"},
        InputCase{UIInputValidation::Name, 0, "ok\xFF", "ok\xEF\xBF\xBD"}));

class InputTest : public UIFixture {
protected:
    InputTest() {
        field = Widget("Name", {0, 0}, {300, 60});
        field->AddComponent<UICollider>();
        input_ = field->AddComponent<UIInput>();
        input_->SetCharacterLimit(8);
        // Both listeners read the text back from the field, so they record what it holds at the
        // moment of the call.
        input_->onChange.Subscribe([this] { changes.push_back(input_->text()); });
        input_->onSubmit.Subscribe([this] { submitted.push_back(input_->text()); });
    }
    UIWidget* field = nullptr;
    UIInput* input_ = nullptr;
    std::vector<std::string> changes, submitted;
};

TEST_F(InputTest, TextIsCutToTheLimitAndChangesAreReportedOnce) {
    input_->SetText("Adventurer");
    input_->SetText("Adventurer-2");  // cut to the same text: no change
    // Passing false sets the text without telling the listeners, so "Quiet" is missing from the
    // changes below.
    input_->SetText("Quiet", false);
    EXPECT_EQ(input_->text(), "Quiet");
    EXPECT_EQ(changes, (std::vector<std::string>{"Adventur"}));
    // A lower limit cuts the text already held, at once and not at the next SetText.
    input_->SetCharacterLimit(3);
    EXPECT_EQ(input_->text(), "Qui");
}

TEST_F(InputTest, SubmitRunsEveryListenerWithTheCurrentText) {
    int second = 0;
    input_->onSubmit.Subscribe([&] { ++second; });
    input_->SetText("Tharn");
    input_->Submit();
    EXPECT_EQ(submitted, (std::vector<std::string>{"Tharn"}));
    EXPECT_EQ(second, 1);
}

TEST_F(InputTest, PressingSelectsAndPressingElsewhereDeselects) {
    Tap({0, 0});
    EXPECT_TRUE(input_->isSelected());
    // Further from the field's position than its whole 300 x 60 size, so this press lands outside
    // it.
    Tap({600, 300});
    EXPECT_FALSE(input_->isSelected());
}

TEST_F(UIFixture, AnInputsLabelShowsItsText) {
    // The "label" field refers to the child object by its name. "Bob" must reach that label from
    // the build alone, before any SetText. In these initialisers a list made only of pairs with
    // string keys becomes an object, and the extra braces around it make the array.
    const Json tmpl = {
        {"name", "Box"},
        {"components", {{{"type", "UIInput"}, {"fields", {{"value", "Bob"}, {"label", "Shown"}}}}}},
        {"children", {{{"name", "Shown"}, {"components", {{{"type", "UILabel"}}}}}}}};
    std::string error;
    SceneObject* box = engine.scenes().BuildTemplate(tmpl, "test", &root->transform(), &error);
    ASSERT_NE(box, nullptr) << error;
    UIInput* in = box->GetComponent<UIInput>();
    EXPECT_EQ(in->label()->text(), "Bob");
    in->SetText("Alice");
    EXPECT_EQ(in->label()->text(), "Alice");
}

}  // namespace
}  // namespace engine::testing
