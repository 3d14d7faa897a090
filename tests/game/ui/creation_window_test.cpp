/*
 * Checks the character creation window as a whole: what it asks of the preview, in which order,
 * and how it registers a name or leaves for the lobby. The preview records each request as a line
 * of text, and TakeCalls hands these lines over and empties the list, so a test calls it once to
 * drop the noise of opening and again to read the step under test. Answers that arrive later, such
 * as the character count or a refusal, are played in by hand or by advancing time.
 */
#include <gmock/gmock.h>

#include "creation_fixture.h"
#include "game/ui/creation/character_name_rule.h"
#include "game/ui/creation/creation_tabs.h"
#include "game/ui/popups/message_popups.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;
using GS = GameStates;

TEST_F(CreationTest,
       OpeningAppliesClassZeroFramesTheBodyAndShowsCloseOnlyForAnAccountWithCharacters) {
    ASSERT_NE(Open(), nullptr);
    // Class 0 first, then the first tab (the class tab: body and helmet).
    EXPECT_THAT(TakeCalls(), ElementsAre("ApplyClassIndex 0", "SetDistance 1", "ShowHelmet"));
    EXPECT_FALSE(Active(*window, "closeButton"));
    EXPECT_FALSE(Active(*window, "locker"));
    // The window asks for the number of characters and gets it through this callback, so the close
    // button stays hidden until the answer arrives.
    ASSERT_TRUE(creation.pendingCount);
    creation.pendingCount(1);
    EXPECT_TRUE(Active(*window, "closeButton"));

    // Every opening starts from class 0 again, and a count of 0 keeps the button hidden.
    ui->ShowWindow<CharacterCreationWindow>();
    EXPECT_EQ(TakeCalls().front(), "ApplyClassIndex 0");
    EXPECT_FALSE(Active(*window, "closeButton"));
    creation.pendingCount(0);
    EXPECT_FALSE(Active(*window, "closeButton"));
}

TEST_F(CreationTest, AClassIsAppliedOnceAndGenderOrPresetKeepIt) {
    Open();
    auto* classTab = At<ClassTab>("Tabs/ClassTab");
    ASSERT_NE(classTab, nullptr);
    ASSERT_EQ(classTab->buttons().size(), 4u);
    EXPECT_EQ(At<engine::UILabel>("Tabs/ClassTab/uIScrollView/uIGrid/Class2/Label")->text(),
              "Sorcerer");
    // Opening has already applied class 0; without this call that line would stand in front of the
    // one expected below.
    TakeCalls();
    Press(*classTab->buttons()[2]);
    Press(*classTab->buttons()[2]);
    EXPECT_THAT(TakeCalls(), ElementsAre("ApplyClassIndex 2"));
    // Past the creation buttons' threshold a drag scrolls instead.
    Press(*classTab->buttons()[1], {{3, 2}});
    EXPECT_TRUE(TakeCalls().empty());

    // Changing the gender rebuilds the body and a preset resets the character, so the chosen class
    // has to be applied again after either, and last. It is still class 2, not the class 0 of the
    // opening.
    window->ChangeCharacterGender(1);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("RebuildBody Wanderer", "ShowHelmet", "ApplyClassIndex 2"));
    EXPECT_EQ(creation.look.Gender, 1);
    window->ChangePresset(0);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("ResetCharacter Wanderer", "ShowHelmet", "ApplyClassIndex 2"));

    // Indexes the data lacks are logged and change nothing.
    window->ChangeClass(9);
    window->ChangePresset(5);
    window->ChangeCharacterGender(2);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(log.Contains("no class 9"));
    EXPECT_TRUE(log.Contains("no preset 5 for gender 1"));
    // The refused index 9 must not be remembered, or the next change of gender would apply a class
    // that does not exist.
    EXPECT_EQ(window->lastSelectedClass(), 2);
}

TEST_F(CreationTest, EachTabSetsCameraAndHelmetAndTheFaceTabsChangeNeither) {
    Open();
    auto* tabs = At<ContextButtonsSwitcher>("Tabs");
    auto* face = At<ContextButtonsSwitcher>("Tabs/CustomizationTab/Face");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(face, nullptr);
    struct Case {
        ContextButtonsSwitcher* switcher;
        int tab;
        std::vector<std::string> calls;
    };
    // The rows run in order on one open window. The face rows come after the customization row,
    // whose tab holds that switcher, and an empty list means that the camera and helmet stay as
    // that row left them.
    const Case cases[] = {
        {tabs, 1, {"SetDistance 1", "ShowHelmet"}},  // appearance
        {tabs, 2, {"SetDistance 0", "HideHelmet"}},  // customization (opens its eyes tab)
        {face, 3, {}},                               // face shapes
        {face, 4, {}},                               // hair
        {face, 5, {}},                               // head objects
        {tabs, 0, {"SetDistance 1", "ShowHelmet"}},  // class
    };
    TakeCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        c.switcher->ActivateTab(c.tab);
        EXPECT_EQ(TakeCalls(), c.calls);
    }
}

TEST_F(CreationTest, TheNameRuleCountsCodePointsWithoutTheBlanksAround) {
    struct Case {
        const char* typed;
        bool ok;
        const char* name;
    };
    // A name passes with 4 to 24 code points, counted after the blanks around it are cut. The name
    // handed back is the trimmed one even when the check fails.
    const Case cases[] = {
        {"Ann", false, "Ann"},      // 3: too short
        {"  Ann  ", false, "Ann"},  // blanks do not count
        {"Anna", true, "Anna"},
        {"  Anna ", true, "Anna"},
        {"\xC3\x89mil", true, "\xC3\x89mil"},  // four code points, five bytes
        {"\xC3\x89mi", false, "\xC3\x89mi"},   // three code points, four bytes
        {"abcdefghijklmnopqrstuvwx", true, "abcdefghijklmnopqrstuvwx"},     // 24
        {"abcdefghijklmnopqrstuvwxy", false, "abcdefghijklmnopqrstuvwxy"},  // 25
        {"An\x01na", false, "An\x01na"},                                    // a control character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const CreationNameCheck check = CheckCreationName(c.typed);
        EXPECT_EQ(check.ok(), c.ok);
        EXPECT_EQ(check.name, c.name);
    }
    // Two letters with a blank on each side make four characters, enough if blanks counted, yet
    // the name is refused as too short.
    EXPECT_EQ(CheckCreationName(" Bo ").error, "Please use more than 3 letters");
    EXPECT_EQ(CheckCreationName(" Bo ").title, "Short Nickname");
}

TEST_F(CreationTest, RegistrationRefusesAShortNameAndStoresATrimmedOne) {
    Open();
    auto* input = At<engine::UIInput>("panelInsertName/nameInput");
    ASSERT_NE(input, nullptr);
    window->ShowInsertName();
    EXPECT_FLOAT_EQ(At<engine::UIWidget>("panelInsertName")->alpha(), 1.0f);
    // The input keeps at most 24 code points and no control characters.
    input->SetText(
        "ab\ncd\x7F"
        "efghijklmnopqrstuvwxyz0123");
    // Without the line break and \x7F, 30 characters are left, and the first 24 end at x. The
    // literal is split after \x7F because the e that follows is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(input->text(), "abcdefghijklmnopqrstuvwx");

    input->SetText(" Bob ");
    // Trimmed, the name has three letters. A refusal must leave the panel open for another try and
    // send nothing to the store, so the calls are emptied just before.
    TakeCalls();
    window->Registration();
    auto* error = ui->GetWindow<ErorrPopUp>();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isOpen());
    EXPECT_EQ(Text(*error, "Text"), "Please use more than 3 letters");
    EXPECT_FLOAT_EQ(At<engine::UIWidget>("panelInsertName")->alpha(), 1.0f);
    EXPECT_TRUE(TakeCalls().empty());

    input->SetText("  Bobby ");
    window->Registration();
    EXPECT_THAT(TakeCalls(), ElementsAre("CreateCharacter Bobby"));
    EXPECT_TRUE(Active(*window, "locker"));
    EXPECT_FLOAT_EQ(At<engine::UIWidget>("panelInsertName")->alpha(), 0.0f);
}

TEST_F(CreationTest, ACharacterTheStoreRefusesTakesTheLockerAwayAndSaysWhy) {
    Open();
    creation.refusal = "the disk is full";
    At<engine::UIInput>("panelInsertName/nameInput")->SetText("Bobby");
    window->Registration();
    // The refusal does not come back inside Registration: the locker is still up here and goes
    // only once time has moved on.
    EXPECT_TRUE(Active(*window, "locker"));
    // Drops the calls of the opening and the registration, so that the class applied below can
    // only come from the refusal.
    TakeCalls();
    Advance(0.02f);
    EXPECT_FALSE(Active(*window, "locker"));
    auto* error = ui->GetWindow<ErorrPopUp>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(Text(*error, "Text"), "The character was not made: the disk is full");
    // The class's preview items come back on the preview; no lobby is asked for.
    EXPECT_THAT(TakeCalls(), ElementsAre("ApplyClassIndex 0"));
    EXPECT_TRUE(requests().empty());
}

TEST_F(CreationTest, TheCloseButtonGoesBackToTheLobby) {
    Open();
    window->ToLobby();
    EXPECT_FALSE(window->isOpen());
    // Closing the window is not enough; exactly one change of state must be asked for, or nothing
    // would follow the closed window.
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].first, GS::LobbyState);
}

}  // namespace
}  // namespace tharnvale::testing
