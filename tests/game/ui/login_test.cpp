/*
 * Drives the login window by calling its button handlers directly and checks the outcome in label
 * text, active widgets, the recorded service calls, the requested game states and the stored local
 * config. A test first scripts the services through flags such as holdInit, versionAccepted,
 * characters and conflict, then opens the window, calls a handler and moves time on with Advance.
 * Recorded calls and requests pile up within a test, so the tests that loop over cases clear the
 * records they compare before each round. The local config is static and is read when the window
 * opens, so it has to be set before Show.
 */
#include <gmock/gmock.h>

#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "game/progression/player_entity.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/windows/failed_version.h"
#include "game/ui/windows/login_window.h"
#include "login_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using GS = GameStates;

// Puts the static local config into a known state around each test and adds the readings these
// tests share: the status text, whether a sign-in is running, and what a touch would hit.
class LoginTest : public LinkedUITest {
protected:
    // The terms count as already viewed, so their dialog does not lie over the sign-in buttons. A
    // test about the dialog sets ViewedTUPP back to false before it calls Show.
    LoginTest() {
        saved = PlayerEntity::LocalConfig;
        PlayerEntity::LocalConfig = PlayerData{};
        PlayerEntity::LocalConfig.ViewedTUPP = true;
    }
    // LocalConfig outlives the fixture, so the values found before the test are put back for
    // whatever runs next.
    ~LoginTest() override { PlayerEntity::LocalConfig = saved; }
    LoginWindow* Show() { return ui->ShowWindow<LoginWindow>(); }
    std::string Status(const LoginWindow& login) { return Text(login, "ScreenLocker/labelStatus"); }
    // Both halves must hold: the locker is up and the sign-in buttons are gone. With only one of
    // the two switched, this returns false.
    bool Working(const LoginWindow& login) {
        return Active(login, "ScreenLocker") && !Active(login, "authorizeButtons");
    }
    // Closing the warning is what runs its waiting callback. The ASSERT leaves only this helper,
    // so after a failure here the calling test still runs on.
    void PressWarningOk() {
        WarningPopUp* warning = ui->GetWindow<WarningPopUp>();
        ASSERT_TRUE(warning && warning->isOpen());
        warning->SClose();
    }

    // Where a touch at the centre of `path` lands: the window and the path within it.
    std::string TouchAt(const UIWindow& window, const char* path) {
        engine::Transform* t = window.transform().Find(path);
        // A wrong path comes back as readable text, so the comparison fails with the path in its
        // message instead of dereferencing null.
        if (!t) return "<missing " + std::string(path) + ">";
        const engine::UIRoot* root = t->gameObject().GetComponentInParent<engine::UIRoot>();
        // The raycast takes a screen point, so the widget's world centre is converted through the
        // UIRoot above it.
        const engine::Vector2 at =
            root->WorldToScreen(t->gameObject().GetComponent<engine::UIWidget>()->worldCenter());
        engine::SceneObject* hit = engine::UIRaycast(engine, at);
        std::string inside = hit ? hit->name() : "<nothing>";
        // Parent names are put in front until an object with a UIWindow is reached, whose window
        // name then closes the path. A hit on _rememberToggle grows to
        // authorizeButtons/_rememberToggle and returns as
        // LoginWindow/authorizeButtons/_rememberToggle.
        for (engine::Transform* up = hit ? hit->transform().parent() : nullptr; up;
             up = up->parent()) {
            if (UIWindow* w = up->gameObject().GetComponent<UIWindow>())
                return std::string(WindowName(w->WindowEnum)) + "/" + inside;
            inside = up->gameObject().name() + "/" + inside;
        }
        // Reached when no window lies above the hit, or when nothing was hit and the text is still
        // "<nothing>".
        return inside;
    }
    PlayerData saved;
};

// The terms dialog and the offline warning each lie over what opened them and take the
// touches meant for the buttons under them.
TEST_F(LoginTest, ADialogTakesTheTouchesOfTheButtonsItCovers) {
    PlayerEntity::LocalConfig.ViewedTUPP = false;
    LoginWindow* login = Show();
    // rfind with position 0 can match only at the start, so comparing it with 0 is a prefix test.
    // Whichever part of the dialog takes the touch is accepted.
    for (const char* covered : {"authorizeButtons/_rememberToggle", "authorizeButtons/_TermsOfUse",
                                "authorizeButtons/_ContinueAsGuest"})
        EXPECT_EQ(TouchAt(*login, covered).rfind("LoginWindow/_TermsOfUseWindow/", 0), 0u)
            << covered << ": " << TouchAt(*login, covered);
    EXPECT_EQ(TouchAt(*login, "_TermsOfUseWindow/_TermsOfUseAccept"),
              "LoginWindow/_TermsOfUseWindow/_TermsOfUseAccept");
    login->AcceptedTUPP();
    // The same point as before now reaches the toggle, which shows that the dialog, not a
    // misplaced point, took the earlier touch.
    EXPECT_EQ(TouchAt(*login, "authorizeButtons/_rememberToggle"),
              "LoginWindow/authorizeButtons/_rememberToggle");

    login->TryOffline();
    // The cancel button has to be active first, or a touch landing on the warning would not show
    // that it covers anything.
    ASSERT_TRUE(Active(*login, "ScreenLocker/_CancelConnect"));
    EXPECT_EQ(TouchAt(*login, "ScreenLocker/_CancelConnect").rfind("WarningPopUp/", 0), 0u)
        << TouchAt(*login, "ScreenLocker/_CancelConnect");
    EXPECT_EQ(TouchAt(*ui->GetWindow<WarningPopUp>(), "Ok"), "WarningPopUp/Ok");
}

TEST_F(LoginTest, StatusDotsCountOneToFourAndNoneEveryQuarterSecond) {
    // The held connection never arrives, so the status stays on this one stage while the dots are
    // counted.
    services.holdInit = true;
    LoginWindow* login = Show();
    login->TryLoginGuest();
    EXPECT_EQ(Status(*login), "Connecting To Database");
    std::vector<std::string> seen;
    std::vector<int> changedAt;
    for (int frame = 1; frame <= 100; ++frame) {
        engine.Frame(1.0f / 60.0f);
        // Only changes are stored, each with its frame number. The first entry is simply the text
        // found on frame 1, not a step of the dots, which is why the spacing check below starts at
        // index 2.
        if (seen.empty() || seen.back() != Status(*login)) {
            seen.push_back(Status(*login));
            changedAt.push_back(frame);
        }
    }
    // Five texts make one cycle, from no dots to four. The last two entries show it wrapping round
    // to none and starting again; at 16 frames a step, about 0.27 s, the 100 frames have room for
    // this and no further step.
    EXPECT_THAT(seen, ElementsAre("Connecting To Database", "Connecting To Database.",
                                  "Connecting To Database..", "Connecting To Database...",
                                  "Connecting To Database....", "Connecting To Database",
                                  "Connecting To Database."));
    // One step on the first frame after 0.24 s have gathered.
    for (size_t i = 2; i < changedAt.size(); ++i) EXPECT_EQ(changedAt[i] - changedAt[i - 1], 16);
}

// One round of the guest sign-in: what the services answer, then what has to follow. The refused
// version is paired with two characters, so the missing request there comes from the refusal and
// not from an empty account.
struct CountCase {
    bool versionAccepted;
    int characters;
    std::vector<std::pair<GS, bool>> requests;
    bool failedVersionShown;
};

TEST_F(LoginTest, GuestSignInGoesByVersionAndCountToTheNextState) {
    for (const CountCase& c :
         {CountCase{true, 0, {{GS::CharacterCreationState, false}}, false},
          CountCase{true, 2, {{GS::LobbyState, false}}, false}, CountCase{false, 2, {}, true}}) {
        services.calls.clear();
        requests().clear();
        services.versionAccepted = c.versionAccepted;
        services.characters = c.characters;
        // Closes what the previous round left open, so Show goes through a fresh opening.
        ui->HideAll();
        LoginWindow* login = Show();
        login->TryLoginGuest();
        Advance(0.2f);
        EXPECT_EQ(requests(), c.requests) << c.characters;
        FailedVersion* failed = ui->GetWindow<FailedVersion>();
        // GetWindow may give null for a window that was not shown, which counts as not open.
        EXPECT_EQ(failed && failed->isOpen(), c.failedVersionShown);
        // The locker stays up even after the next state has been requested or the version refused;
        // the window does not return to its buttons by itself.
        EXPECT_TRUE(Working(*login));
        // 1 is the stored number of the guest sign-in. It is kept even when the version is
        // refused.
        EXPECT_EQ(PlayerEntity::LocalConfig.RememberLatestIntering, 1);
        if (c.versionAccepted) {
            EXPECT_EQ(Status(*login).rfind("Checking Version", 0), 0u);
            // The whole list is compared, so order and repeats count. The first entry comes from
            // opening the window, the rest from TryLoginGuest: connect, check the version, go
            // online, and only then count the characters.
            EXPECT_THAT(
                services.calls,
                ElementsAre("SetGuidAsGuest(true)", "Init", "SetGuidAsGuest(false)", "CheckVersion",
                            "SetOffline(false)", "StartWithCheckOfReg", "CheckCountOfCharacters"));
        }
    }
}

TEST_F(LoginTest, OfflineWarnsThenCountsOnTheOfflineStore) {
    services.characters = 0;
    LoginWindow* login = Show();
    login->TryOffline();
    EXPECT_EQ(Status(*login), "Get User Local Data");
    EXPECT_EQ(Text(*ui->GetWindow<WarningPopUp>(), "Text"),
              "While playing offline, all your data will be saved locally.");
    // The guest sign-in above gets to its request within the same 0.2 s, so an empty list here
    // means the path is really waiting.
    Advance(0.2f);
    EXPECT_TRUE(requests().empty());  // waits for the OK
    PressWarningOk();
    Advance(0.2f);
    EXPECT_THAT(requests(), ElementsAre(std::pair{GS::CharacterCreationState, false}));
    EXPECT_THAT(services.calls, Contains("SetOffline(true)"));
    EXPECT_THAT(services.calls, Contains("LoadPlayerLocalData"));
    // 0 is the stored number of the offline choice.
    EXPECT_EQ(PlayerEntity::LocalConfig.RememberLatestIntering, 0);
}

// Cancelling or choosing offline while the connection is still coming ends that sign-in:
// when the connection arrives, nothing of the online path runs.
TEST_F(LoginTest, ALeftSignInNeverContinues) {
    for (const bool thenOffline : {false, true}) {
        services.calls.clear();
        requests().clear();
        // Holding the connection lets the player leave first; it then arrives only through
        // ReleaseInit below.
        services.holdInit = true;
        ui->HideAll();
        LoginWindow* login = Show();
        login->TryLoginGuest();
        Advance(0.1f);
        if (thenOffline) {
            login->TryOffline();
            PressWarningOk();
        } else {
            login->DropConnect();
            EXPECT_TRUE(Active(*login, "authorizeButtons"));
            EXPECT_FALSE(Active(*login, "ScreenLocker"));
        }
        services.ReleaseInit();
        Advance(0.5f);
        // The argument matters, as opening the window records SetGuidAsGuest(true) in either
        // round. The calls ruled out here are ones the guest path makes after its connection has
        // come.
        EXPECT_THAT(services.calls, Not(Contains("SetGuidAsGuest(false)")));
        EXPECT_THAT(services.calls, Not(Contains("CheckVersion")));
        EXPECT_THAT(services.calls, Not(Contains("SetOffline(false)")));
        EXPECT_THAT(services.calls, Contains("Offline"));
        // Choosing offline makes one request of its own; a second would mean the abandoned sign-in
        // had gone on as well.
        EXPECT_EQ(requests().size(), thenOffline ? 1u : 0u);
        // Only the cancelled round must have no sign-in running; for the offline round nothing is
        // claimed.
        EXPECT_FALSE(login->authRunning() && !thenOffline);
    }
}

TEST_F(LoginTest, CancelAfterAContinuedSocialSignInBringsItsPanelBack) {
    LoginWindow* login = Show();
    login->ConnectFb();
    Advance(0.1f);
    EXPECT_EQ(Status(*login).rfind("Load user Data", 0), 0u);
    EXPECT_TRUE(Active(*login, "FBInteractiveWindow"));
    EXPECT_FALSE(Active(*login, "ScreenLocker"));

    // Held only from here on, so the first connection went through and the continued sign-in is
    // the one that hangs.
    services.holdInit = true;
    login->ContinueAsFB();
    EXPECT_TRUE(Working(*login));
    login->DropConnect();
    // The account is still connected after the cancel, so its own panel returns and not the
    // general sign-in buttons.
    EXPECT_TRUE(Active(*login, "FBInteractiveWindow"));
    EXPECT_FALSE(Active(*login, "authorizeButtons"));
    EXPECT_EQ(services.calls.back(), "Offline");

    login->DropFB();  // unconnect: back to the sign-in buttons
    EXPECT_FALSE(login->continueASFB());
    EXPECT_TRUE(Active(*login, "authorizeButtons"));
    EXPECT_THAT(services.calls, Contains("FBDropConnect"));
}

TEST_F(LoginTest, ALinkConflictAsksAndEachAnswerTakesItsWay) {
    for (const bool loadSave : {true, false}) {
        services.calls.clear();
        requests().clear();
        // Makes linking the account report a conflict, which leads to the question with two named
        // answers.
        services.conflict = true;
        ui->HideAll();
        LoginWindow* login = Show();
        login->ConnectGPC();
        Advance(0.1f);
        EXPECT_TRUE(Active(*login, "GPCInteractiveWindow"));
        login->ContinueAsGPC();
        Advance(0.1f);
        EXPECT_TRUE(log.Contains("show resolve window"));
        AcceptWindow* accept = ui->GetWindow<AcceptWindow>();
        ASSERT_TRUE(accept && accept->isOpen());
        EXPECT_EQ(Text(*accept, "variantTri/Left/Label"), "Load Save");
        EXPECT_EQ(Text(*accept, "variantTri/Right/Label"), "Overwrite");
        // Left loads the save and makes the account current; right overwrites it from the guest.
        // Both then end in the lobby with 3 stored as the latest choice.
        loadSave ? accept->ApplyLeft() : accept->ApplyRight();
        Advance(0.2f);
        EXPECT_THAT(services.calls,
                    Contains(loadSave ? "SetGPCAsCurrent" : "GPCOverWriteFromGuest"));
        EXPECT_THAT(requests(), ElementsAre(std::pair{GS::LobbyState, false}));
        EXPECT_EQ(PlayerEntity::LocalConfig.RememberLatestIntering, 3);
        login->DropGPC();
    }
}

// One stored setting and the call its replay must cause. 0 to 3 are offline, guest, FB and GPC; 7
// matches no sign-in, and the last case has a valid choice with the toggle off.
struct ReplayCase {
    bool autoLatest;
    int choice;
    const char* expectedCall;  // null: nothing replayed
};

TEST_F(LoginTest, TheFirstOpeningReplaysTheStoredChoiceOnce) {
    int run = 0;
    for (const ReplayCase& c :
         {ReplayCase{true, 0, "SetOffline(true)"}, ReplayCase{true, 1, "Init"},
          ReplayCase{true, 2, "ConnectFb"}, ReplayCase{true, 3, "ConnectGPC"},
          ReplayCase{true, 7, nullptr}, ReplayCase{false, 1, nullptr}}) {
        // A new run: a new manager, so a login window that has never opened.
        services.calls.clear();
        // Stored before the window is shown, because the first opening is what reads both values.
        PlayerEntity::LocalConfig.AutoLatestIntering = c.autoLatest;
        PlayerEntity::LocalConfig.RememberLatestIntering = c.choice;
        engine::SceneObject& root = engine.CreateObject("Run" + std::to_string(run++));
        root.AddComponent<engine::UIRoot>();
        UISingleton* manager = root.AddComponent<UISingleton>();
        manager->EnterGameState();
        LoginWindow* login = manager->ShowWindow<LoginWindow>();
        ASSERT_NE(login, nullptr);
        Advance(0.05f);
        if (c.expectedCall)
            EXPECT_THAT(services.calls, Contains(c.expectedCall)) << c.choice;
        else
            EXPECT_THAT(services.calls, ElementsAre("SetGuidAsGuest(true)")) << c.choice;
        // Ends the replayed sign-in before the records are cleared, so that only the second
        // opening can add calls to the list checked below.
        login->DropConnect();
        manager->HideAll();
        services.calls.clear();
        manager->ShowWindow<LoginWindow>();
        Advance(0.05f);
        EXPECT_THAT(services.calls, ElementsAre("SetGuidAsGuest(true)"));
        // The toggle still follows the stored setting, so the replay is held back by the earlier
        // opening and not by the setting being reset.
        EXPECT_EQ(login->remember(), c.autoLatest);
        manager->HideAll();
    }
}

TEST_F(LoginTest, RememberAndTermsAreStoredAtOnce) {
    PlayerEntity::LocalConfig.ViewedTUPP = false;
    LoginWindow* login = Show();
    EXPECT_TRUE(Active(*login, "_TermsOfUseWindow"));
    login->AcceptedTUPP();
    EXPECT_FALSE(Active(*login, "_TermsOfUseWindow"));
    EXPECT_TRUE(PlayerEntity::LocalConfig.ViewedTUPP);
    // Each call flips the setting, and the config is checked straight after it with no time
    // advanced in between.
    login->RememberSelect();
    EXPECT_TRUE(PlayerEntity::LocalConfig.AutoLatestIntering);
    EXPECT_TRUE(Active(*login, "authorizeButtons/_rememberToggle/rememberToggleView"));
    login->RememberSelect();
    EXPECT_FALSE(PlayerEntity::LocalConfig.AutoLatestIntering);
}

TEST_F(LoginTest, FailedVersionRestartsTheFirstStateForcedAndOffline) {
    auto* failed = ui->ShowPopUp<FailedVersion>();
    failed->ApplyRestrart();
    // The restart passes true beside the state, where the sign-in paths above pass false.
    EXPECT_THAT(requests(), ElementsAre(std::pair{GS::EnterGameState, true}));
    EXPECT_THAT(services.calls, ElementsAre("Offline"));
}

}  // namespace
}  // namespace tharnvale::testing
