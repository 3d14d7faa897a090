// The death window on its own template: what each opening shows and replays, the one-shot
// choices, where the return button stands, and a declined resurrection offer.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/windows/death_window.h"
#include "tests/game/ui/ui_fixture.h"

namespace tharnvale::testing {
namespace {

// Opens the death window before each test, so every body starts from a window that has just been
// shown.
class DeathWindowTest : public UIManagerTest {
protected:
    // A constructor cannot hold ASSERT_NE, which returns from the function it stands in, so a
    // window that fails to open is only recorded here.
    DeathWindowTest() {
        window = ui->ShowWindow<DeathWindow>();
        EXPECT_NE(window, nullptr);
    }
    // Gives -1 when the path or its widget is missing. No expected alpha is negative, so a missing
    // part fails the comparison instead of passing as transparent.
    float Alpha(const char* path) const {
        engine::Transform* t = window->transform().Find(path);
        const auto* w = t ? t->gameObject().GetComponent<engine::UIWidget>() : nullptr;
        return w ? w->alpha() : -1;
    }
    // Raises the event directly, without asking whether the button can be seen. A click on a
    // hidden button therefore still reaches the window, which a test below relies on.
    void Click(const char* path) {
        engine::Transform* t = window->transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        t->gameObject().GetComponent<engine::UIButton>()->onClick.Raise();
    }
    DeathWindow* window = nullptr;
};

TEST_F(DeathWindowTest, EachOpeningHidesTheChoicesAndReplaysItsFadesFromTheStart) {
    EXPECT_FALSE(Active(*window, "RessVar"));
    EXPECT_FALSE(Active(*window, "ressWindow"));
    EXPECT_FALSE(Active(*window, "RessVar/Return"));
    EXPECT_TRUE(window->Sound.get() && window->Sound->isPlaying());
    // The veil fades in over three seconds: 1.5 / 3 = 0.5 here, and 0.3 / 3 = 0.1 after the
    // reopening. The tolerance leaves room for the length of a frame.
    Advance(1.5f);
    EXPECT_NEAR(Alpha("Veil"), 0.5f, 0.02f);
    EXPECT_NEAR(Alpha("Veil/FirstLabel"), 0.5f, 0.02f);
    EXPECT_NEAR(Alpha("Veil/SecondLabel"), 0.5f, 0.02f);
    EXPECT_NEAR(window->labelsDeath[0]->spacingX(), 20.0f, 0.5f);
    EXPECT_NEAR(window->labelsDeath[1]->spacingX(), 35.0f, 0.5f);
    Advance(1.6f);
    EXPECT_FLOAT_EQ(Alpha("Veil"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("Veil/SecondLabel"), 0.0f);

    // Shown again (a resurrection offer reopens it): closed and replayed from 0.
    ui->ShowWindow<GamePlayWindow>();
    EXPECT_FALSE(window->isOpen());
    EXPECT_FLOAT_EQ(Alpha("Veil"), 0.0f);
    ui->ShowWindow<DeathWindow>();
    Advance(0.3f);
    EXPECT_NEAR(Alpha("Veil"), 0.1f, 0.02f);
}

TEST_F(DeathWindowTest, ChoicesAreOneShotAndAnActionMayRearmItsOwnButton) {
    int returns = 0, frees = 0;
    window->ShowButtonRessurectFree([&] { ++frees; });
    // The action arms the same button while it is running. The window therefore has to let go of
    // the old action before it calls it; clearing it afterwards would throw away the new one.
    window->ShowButtonReturn([&] {
        ++returns;
        // As online: the first press arms the second.
        if (returns == 1) window->ShowButtonReturn([&] { returns += 10; });
    });
    window->ShowRessWindow(true);
    EXPECT_TRUE(Active(*window, "RessVar/Return"));
    EXPECT_TRUE(Active(*window, "RessVar/RessurectFree"));
    Click("RessVar/RessurectFree");
    Click("RessVar/RessurectFree");
    EXPECT_EQ(frees, 1);
    Click("RessVar/Return");
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(window->HasReturn());
    Click("RessVar/Return");
    Click("RessVar/Return");
    // The first press gave 1 and the second, through the action armed by the first, added 10. A
    // third press finds nothing armed.
    EXPECT_EQ(returns, 11);
    EXPECT_FALSE(window->HasReturn());

    // Closing drops what is armed and hides the buttons.
    window->ShowButtonReturn([&] { ++returns; });
    window->Close();
    EXPECT_FALSE(window->HasReturn());
    ui->ShowWindow<DeathWindow>();
    // The button is hidden by now, but Click reaches it all the same, so an unchanged count proves
    // that the action was dropped and not merely covered up.
    Click("RessVar/Return");
    EXPECT_EQ(returns, 11);
    EXPECT_FALSE(Active(*window, "RessVar/Return"));
}

TEST_F(DeathWindowTest, TheReturnButtonStandsBesideTheFreeOneOrAloneInTheCentre) {
    window->ShowButtonReturn([] {});
    engine::Transform& button = *window->transform().Find("RessVar/Return");
    // The flag says whether the free resurrection is offered too: with it the button moves aside
    // to doublePos, without it to singlePos.
    window->ShowRessWindow(true);
    EXPECT_EQ(button.localPosition(), window->doublePos);
    window->ShowRessWindow(false);
    EXPECT_EQ(button.localPosition(), window->singlePos);
    EXPECT_TRUE(Active(*window, "RessVar"));
}

TEST_F(DeathWindowTest, ADeclinedOfferShowsTheReturnChoiceAgainWithItsAction) {
    int returns = 0, rises = 0;
    window->ShowButtonReturn([&] { ++returns; });
    window->ShowRessWindow(false);
    window->ShowButtonRessurect([&] { ++rises; });
    EXPECT_FALSE(Active(*window, "RessVar"));
    EXPECT_TRUE(Active(*window, "ressWindow/Ressurect"));
    // Cancel must bring the first choice back with the action it was armed with. The two counters
    // tell a return from a resurrection.
    Click("ressWindow/Cancel");
    EXPECT_FALSE(Active(*window, "ressWindow"));
    EXPECT_TRUE(Active(*window, "RessVar/Return"));
    Click("RessVar/Return");
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(rises, 0);
}

}  // namespace
}  // namespace tharnvale::testing
