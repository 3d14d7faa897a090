/*
 * Takes the player from the choice of a sign-in to the next game state through a chain of
 * asynchronous requests to the current ILoginServices. The online ways connect the database, check
 * the version, register the account and count the characters; offline play goes from its warning
 * straight to the count. FB and GPC pause at a panel of their own, and its continue button starts
 * the rest of the chain. Each way begins a numbered attempt, and service answers are dropped once
 * attempt_ has moved on, which is how cancelling or choosing another way stops the old chain. The
 * chosen way is stored in PlayerEntity::LocalConfig for a later automatic sign-in.
 */
#include "game/ui/windows/login_window.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/base/application.h"
#include "game/online/user_authorization.h"
#include "game/progression/player_entity.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/failed_version.h"
#include "game/ui/windows/login_services.h"

namespace tharnvale {

namespace {

constexpr const char* kOfflineWarning =
    "While playing offline, all your data will be saved locally.";
constexpr const char* kConflictText =
    "You already have a previously used account! Do you want to continue using it or "
    "overwrite data from a guest to another account?";

}  // namespace

// The parts come first because Bind reads the button references when it is called. The stored
// configuration must already be loaded, since the remember toggle and the terms window take their
// first state from it.
void LoginWindow::InitWindow() {
    _ContinueAsGuest = Part<engine::UIButton>("authorizeButtons/_ContinueAsGuest");
    _ContinueAsOffline = Part<engine::UIButton>("authorizeButtons/_ContinueAsOffline");
    ScreenLocker = PartObject("ScreenLocker");
    authorizeButtons = PartObject("authorizeButtons");
    _ContinueAsFB = Part<engine::UIButton>("authorizeButtons/_ContinueAsFB");
    _ContinueAsGPC = Part<engine::UIButton>("authorizeButtons/_ContinueAsGPC");
    _CancelConnect = Part<engine::UIButton>("ScreenLocker/_CancelConnect");
    _TermsOfUse = Part<engine::UIButton>("authorizeButtons/_TermsOfUse");
    _TermsOfUseWindow = PartObject("_TermsOfUseWindow");
    _TermsOfUseScrollView = Part<engine::UIScrollView>("_TermsOfUseWindow/_TermsOfUseScrollView");
    _TermsOfUseAccept = Part<engine::UIButton>("_TermsOfUseWindow/_TermsOfUseAccept");
    labelStatus = Part<engine::UILabel>("ScreenLocker/labelStatus");
    _rememberToggle = Part<engine::UIButton>("authorizeButtons/_rememberToggle");
    rememberToggleView = PartObject("authorizeButtons/_rememberToggle/rememberToggleView");
    FBInteractiveWindow = PartObject("FBInteractiveWindow");
    _fbUserIcon = Part<engine::UITexture>("FBInteractiveWindow/_fbUserIcon");
    _fbContinueButton = Part<engine::UIButton>("FBInteractiveWindow/_fbContinueButton");
    _fbUnconnect = Part<engine::UIButton>("FBInteractiveWindow/_fbUnconnect");
    _fbOffline = Part<engine::UIButton>("FBInteractiveWindow/_fbOffline");
    GPCInteractiveWindow = PartObject("GPCInteractiveWindow");
    _gpcContinueButton = Part<engine::UIButton>("GPCInteractiveWindow/_gpcContinueButton");
    _gpcUnconnect = Part<engine::UIButton>("GPCInteractiveWindow/_gpcUnconnect");
    _gpcOffline = Part<engine::UIButton>("GPCInteractiveWindow/_gpcOffline");

    Bind(_ContinueAsGuest, &LoginWindow::TryLoginGuest);
    Bind(_ContinueAsOffline, &LoginWindow::TryOffline);
    Bind(_ContinueAsFB, &LoginWindow::ConnectFb);
    Bind(_ContinueAsGPC, &LoginWindow::ConnectGPC);
    Bind(_CancelConnect, &LoginWindow::DropConnect);
    Bind(_TermsOfUse, &LoginWindow::ShowTUPP);
    Bind(_TermsOfUseAccept, &LoginWindow::AcceptedTUPP);
    Bind(_rememberToggle, &LoginWindow::RememberSelect);
    Bind(_fbContinueButton, &LoginWindow::ContinueAsFB);
    Bind(_fbUnconnect, &LoginWindow::DropFB);
    // The offline buttons of both panels lead to the same method as the one on the main choice,
    // which is why TryOffline hides both panels itself.
    Bind(_fbOffline, &LoginWindow::TryOffline);
    Bind(_gpcContinueButton, &LoginWindow::ContinueAsGPC);
    Bind(_gpcUnconnect, &LoginWindow::DropGPC);
    Bind(_gpcOffline, &LoginWindow::TryOffline);

    SetActive(ScreenLocker, false);
    SetActive(authorizeButtons, true);
    remember_ = PlayerEntity::LocalConfig.AutoLatestIntering;
    // The terms are shown at start until AcceptedTUPP has stored the player's consent.
    SetActive(_TermsOfUseWindow, !PlayerEntity::LocalConfig.ViewedTUPP);
    SetActive(FBInteractiveWindow, false);
    SetActive(GPCInteractiveWindow, false);
    SetActive(rememberToggleView, remember_);
    UIWindow::InitWindow();
}

void LoginWindow::Bind(const engine::Ref<engine::UIButton>& button,
                       void (LoginWindow::*operation)()) {
    if (engine::UIButton* b = button.get()) b->onClick.Subscribe(engine::Bind(this, operation));
}

UIWindow* LoginWindow::Open() {
    UIWindow::Open();
    ILoginServices* services = Services();
    if (services) services->SetGuidAsGuest(true);
    // A stored sign-in the database refused is told; the window then waits for the player,
    // and the refused sign-in is not tried again by itself.
    if (auto refusal = services ? services->TakeSignInRefusal() : std::nullopt) {
        firstOpen = false;
        engine::Log::Warning("Sign-in refused: " + *refusal);
        // Kept in a member until the player confirms the pop-up, because the services hand out a
        // refusal only once. If no pop-up can be shown now, the next Open tries again.
        refusal_ = std::move(refusal);
    }
    if (refusal_) ShowRefusal();
    SetActive(ScreenLocker, false);
    // A player who has already continued with FB or GPC gets that panel back instead of the choice
    // of sign-ins.
    SetActive(authorizeButtons, !continueASFB_ && !continueASGPC_);
    SetActive(FBInteractiveWindow, continueASFB_);
    SetActive(GPCInteractiveWindow, continueASGPC_);
    SetActive(rememberToggleView, remember_);
    // Has to follow the panel set-up above: a sign-in raises the locker and hides the buttons, and
    // the other order would undo that.
    if (firstOpen && PlayerEntity::LocalConfig.AutoLatestIntering) {
        firstOpen = false;
        // The numbers are those the sign-ins store: TryOffline 0, TryLoginGuest 1, ContinueAsFB 2,
        // ContinueAsGPC 3. For 2 and 3 only the connection is started, so the player still
        // confirms in the panel. Another number leaves the choice open.
        switch (PlayerEntity::LocalConfig.RememberLatestIntering) {
            case 0:
                TryOffline();
                break;
            case 1:
                TryLoginGuest();
                break;
            case 2:
                ConnectFb();
                break;
            case 3:
                ConnectGPC();
                break;
            default:
                break;
        }
    }
    firstOpen = false;
    return this;
}

void LoginWindow::ShowRefusal() {
    UISingleton* ui = UISingleton::Current();
    ErorrPopUp* popup = ui ? ui->ShowPopUp<ErorrPopUp>() : nullptr;
    if (!popup) return;
    // The refusal is cleared by the confirmation, not by the showing. The handler holds a Ref
    // because the window may be gone by the time the player answers.
    popup->SetStatus(
        *refusal_, "Sign-in refused",
        [self = engine::Ref<LoginWindow>(this)] {
            if (LoginWindow* window = self.get()) window->refusal_.reset();
        },
        "OK");
}

// Animates the dots behind the status: countDots runs 0, 1, 2, 3, 4 and back to 0, one step each
// time more than kDotSeconds has built up. With "Upload Data" and countDots at 3 the label reads
// "Upload Data...".
void LoginWindow::Update() {
    if (delayDots > kDotSeconds) {
        countDots = countDots < 4 ? countDots + 1 : 0;
        if (engine::UILabel* label = labelStatus.get())
            label->SetText(reservedText_ + std::string(static_cast<size_t>(countDots), '.'));
        delayDots = 0.0f;
    } else {
        delayDots += engine::Time::deltaTime();
    }
}

// Attempts.

std::uint64_t LoginWindow::BeginAttempt() {
    authRunning_ = true;
    // Raising the number cuts off the previous attempt: if attempt_ was 4, the new chain carries
    // 5, and answers still guarded with 4 no longer match.
    return ++attempt_;
}

// Raises the number without handing it to anyone, so no pending answer matches afterwards.
void LoginWindow::EndAttempt() {
    authRunning_ = false;
    ++attempt_;
}

// Wraps a step so that it runs only if the window still exists and the attempt is still the
// current one. The steps capture a bare `this`, so they must go through here, GuardedWith or Post
// when they are run later.
LoginWindow::Step LoginWindow::Guarded(std::uint64_t attempt, Step step) {
    return [self = engine::Ref<LoginWindow>(this), attempt, step] {
        LoginWindow* window = self.get();
        if (window && window->attempt_ == attempt) step();
    };
}

// The same guard for answers that bring values. The caller names the argument types, as in
// GuardedWith<bool>, and the step's type is deduced.
template <class... A, class F>
engine::Action<A...> LoginWindow::GuardedWith(std::uint64_t attempt, F step) {
    return [self = engine::Ref<LoginWindow>(this), attempt, step](A... a) {
        LoginWindow* window = self.get();
        if (window && window->attempt_ == attempt) step(a...);
    };
}

// Runs the step later through the application instead of inside the service's callback. The guard
// is tested when the step runs, so a cancel in between still counts.
void LoginWindow::Post(std::uint64_t attempt, Step step) {
    IApplication::Current().DeferredInvoke(Guarded(attempt, std::move(step)));
}

ILoginServices* LoginWindow::Services() const {
    ILoginServices* services = ILoginServices::Current();
    if (!services) engine::Log::Warning("LoginWindow: no sign-in services are set");
    return services;
}

// Sign-ins.

void LoginWindow::ConnectDB(std::uint64_t attempt, Step rdyAct) {
    // Raises the locker, which also holds the status label and the cancel button, for the whole
    // time of the connection.
    HideSelectLogin(true);
    SetStatus("Connecting To Database");
    ILoginServices* services = Services();
    if (!services) return;
    // The attempt is tested twice, when the connection is reported and again when the deferred
    // step runs, because the player may cancel between the two.
    services->Init(Guarded(attempt, [this, attempt, rdyAct] { Post(attempt, rdyAct); }));
}

// The choice is stored only after the database has connected, so an attempt that fails before that
// leaves the remembered sign-in as it was.
void LoginWindow::TryLoginGuest() {
    const std::uint64_t attempt = BeginAttempt();
    ConnectDB(attempt, [this, attempt] {
        PlayerEntity::LocalConfig.RememberLatestIntering = 1;
        SaveConfig();
        if (ILoginServices* services = Services()) services->SetGuidAsGuest(false);
        PostVersionCheck(attempt);
    });
}

// Stops at the FB panel. The first two answers only change the status; it is the picture that
// opens the panel. Nothing is remembered yet, as ContinueAsFB does that once the player confirms.
void LoginWindow::ConnectFb() {
    const std::uint64_t attempt = BeginAttempt();
    ConnectDB(attempt, [this, attempt] {
        ILoginServices* services = Services();
        if (!services) return;
        services->ConnectFb(GuardedWith<bool>(attempt,
                                              [this](bool connected) {
                                                  SetStatus(connected
                                                                ? "Connected, Recieve user Data"
                                                                : "Couldn't connect");
                                              }),
                            GuardedWith<bool>(attempt,
                                              [this](bool authorised) {
                                                  SetStatus(authorised ? "Load user Data"
                                                                       : "Login Canceled/Failed");
                                              }),
                            GuardedWith<const UserIcon&>(
                                attempt, [this](const UserIcon& icon) { ShowFbPicture(icon); }),
                            *this);
    });
}

void LoginWindow::ShowFbPicture(const UserIcon& icon) {
    SetActive(ScreenLocker, false);
    SetActive(FBInteractiveWindow, true);
    if (engine::UITexture* picture = _fbUserIcon.get()) {
        picture->SetTexture(icon.texture ? "SocialUserIcon" : "");
        picture->SetSize({icon.width, icon.height});
    }
}

void LoginWindow::ConnectGPC() {
    const std::uint64_t attempt = BeginAttempt();
    ConnectDB(attempt, [this, attempt] {
        ILoginServices* services = Services();
        if (!services) return;
        // There is no picture here, so a positive authorisation opens the panel itself. A negative
        // one leaves the locker up with its status, and the cancel button leads back.
        services->ConnectGPC(GuardedWith<bool>(attempt,
                                               [this](bool connected) {
                                                   SetStatus(connected
                                                                 ? "Connected, Recieve user Data"
                                                                 : "Couldn't connect");
                                               }),
                             GuardedWith<bool>(attempt,
                                               [this](bool authorised) {
                                                   if (!authorised)
                                                       return SetStatus("Couldn't connect");
                                                   SetStatus("Load user Data");
                                                   SetActive(ScreenLocker, false);
                                                   SetActive(GPCInteractiveWindow, true);
                                               }),
                             *this);
    });
}

// Begins a new attempt and connects again, so late answers of ConnectFb can no longer change the
// status or reopen the panel. continueASFB_ stays set through a cancel, which makes DropConnect
// return to this panel instead of the main choice.
void LoginWindow::ContinueAsFB() {
    SetActive(FBInteractiveWindow, false);
    continueASFB_ = true;
    const std::uint64_t attempt = BeginAttempt();
    ConnectDB(attempt, [this, attempt] {
        PlayerEntity::LocalConfig.RememberLatestIntering = 2;
        SaveConfig();
        ILoginServices* services = Services();
        if (!services) return;
        // True means that the guest and the linked account conflict and the player must choose;
        // false goes straight on to the version check.
        services->CheckCurrentFBIDLink(GuardedWith<bool>(attempt, [this, attempt](bool resolve) {
            if (resolve)
                ResolveConflict(attempt, true);
            else
                PostVersionCheck(attempt);
        }));
    });
}

// Follows the same path as ContinueAsFB, with its own flag, the stored number 3 and the GPC link
// check.
void LoginWindow::ContinueAsGPC() {
    SetActive(GPCInteractiveWindow, false);
    continueASGPC_ = true;
    const std::uint64_t attempt = BeginAttempt();
    ConnectDB(attempt, [this, attempt] {
        PlayerEntity::LocalConfig.RememberLatestIntering = 3;
        SaveConfig();
        ILoginServices* services = Services();
        if (!services) return;
        services->CheckCurrentGPCLink(GuardedWith<bool>(attempt, [this, attempt](bool resolve) {
            if (resolve)
                ResolveConflict(attempt, false);
            else
                PostVersionCheck(attempt);
        }));
    });
}

// Lets the player choose between the linked account's save and overwriting it with the guest's
// data. `social` picks FB when true and GPC when false. The chain goes on only through the
// pop-up's answer, so without a pop-up it ends here.
void LoginWindow::ResolveConflict(std::uint64_t attempt, bool social) {
    engine::Log::Info("show resolve window");
    UISingleton* ui = UISingleton::Current();
    AcceptWindow* accept = ui ? ui->ShowPopUp<AcceptWindow>() : nullptr;
    if (!accept) return;
    accept->ShowThird(
        kConflictText,
        GuardedWith<bool>(attempt,
                          [this, attempt, social](bool loadSave) {
                              SetActive(social ? FBInteractiveWindow : GPCInteractiveWindow, false);
                              ILoginServices* services = Services();
                              if (!services) return;
                              Step ready =
                                  Guarded(attempt, [this, attempt] { PostVersionCheck(attempt); });
                              // Exactly one of these four conditions holds, so `ready` is handed
                              // to one service call and the version check is posted once. With
                              // `social` true and `loadSave` false, that is FBOverWriteFromGuest.
                              if (social && loadSave) services->SetFBAsCurrent(ready);
                              if (social && !loadSave) services->FBOverWriteFromGuest(ready);
                              if (!social && loadSave) services->SetGPCAsCurrent(ready);
                              if (!social && !loadSave) services->GPCOverWriteFromGuest(ready);
                          }),
        "Overwrite", "Load Save");
}

void LoginWindow::TryOffline() {
    // Ends any online attempt first: none of its answers may switch this play online.
    const std::uint64_t attempt = BeginAttempt();
    SetActive(FBInteractiveWindow, false);
    SetActive(GPCInteractiveWindow, false);
    HideSelectLogin(true);
    SetStatus("Get User Local Data");
    ILoginServices* services = Services();
    if (services) services->Offline();
    PlayerEntity::LocalConfig.RememberLatestIntering = 0;
    if (services) {
        // The records are switched to the offline store before the local account is loaded and
        // before StartNextState counts the characters.
        services->SetOffline(true);
        services->LoadPlayerLocalData();
    }
    SaveConfig();
    UISingleton* ui = UISingleton::Current();
    // Play starts only when the player answers the warning. That answer is guarded too, so it does
    // nothing if another attempt has begun.
    if (WarningPopUp* warning = ui ? ui->ShowPopUp<WarningPopUp>() : nullptr)
        warning->Show(kOfflineWarning, Guarded(attempt, [this] { StartNextState(); }));
}

void LoginWindow::PostVersionCheck(std::uint64_t attempt) {
    Post(attempt, [this, attempt] {
        if (ILoginServices* services = Services())
            services->CheckVersion(
                GuardedWith<bool>(attempt, [this](bool applyed) { CheckVersionEnd(applyed); }));
    });
}

// Called only from a guarded answer, so attempt_ is still the number of the chain that asked and
// can be read here instead of being passed in. A refused version ends the chain at the pop-up,
// before the records are switched to the database.
void LoginWindow::CheckVersionEnd(bool applyed) {
    const std::uint64_t attempt = attempt_;
    if (!applyed) {
        if (UISingleton* ui = UISingleton::Current()) ui->ShowPopUp<FailedVersion>();
        return;
    }
    SetStatus("Upload Data");
    ILoginServices* services = Services();
    if (!services) return;
    // Has to come before the registration, so that an earlier offline choice no longer directs the
    // records to the offline store.
    services->SetOffline(false);
    services->StartWithCheckOfReg(Guarded(attempt, [this, attempt] {
        SetStatus("Checking Version");
        Post(attempt, [this] { StartNextState(); });
    }));
}

// Online and offline play meet here. Both call it from a guarded step, so reading attempt_ gives
// their own number.
void LoginWindow::StartNextState() {
    const std::uint64_t attempt = attempt_;
    ILoginServices* services = Services();
    if (!services) return;
    services->CheckCountOfCharacters(GuardedWith<int>(attempt, [this, attempt](int count) {
        Post(attempt, [this, count] {
            authRunning_ = false;
            // With no character there is nothing to list, so 0 leads to creation, while a count of
            // 3 opens the lobby.
            IApplication::Current().AddNextState(
                count <= 0 ? GameStates::CharacterCreationState : GameStates::LobbyState, false);
        });
    }));
}

// Leaving a sign-in.

void LoginWindow::DropConnect() {
    // Comes first, so that an answer arriving during the clean-up cannot reopen a panel or move
    // the game on.
    EndAttempt();
    // Cancelling after a confirmed sign-in goes back one step, to its panel, and keeps that
    // sign-in. Only without a confirmed one are both connections dropped and the main choice shown
    // again.
    if (continueASFB_) {
        SetActive(ScreenLocker, false);
        SetActive(FBInteractiveWindow, true);
    } else if (continueASGPC_) {
        SetActive(ScreenLocker, false);
        SetActive(GPCInteractiveWindow, true);
    } else {
        if (ILoginServices* services = Services()) {
            services->FBDropConnect(*this);
            services->GPCDropConnect(*this);
        }
        SetActive(FBInteractiveWindow, false);
        SetActive(GPCInteractiveWindow, false);
        HideSelectLogin(false);
    }
    // The database is left on each of the three paths; a new attempt connects again through
    // ConnectDB.
    if (ILoginServices* services = Services()) services->Offline();
}

// The flag must be cleared before DropConnect, which would otherwise bring the FB panel straight
// back instead of dropping the connection.
void LoginWindow::DropFB() {
    continueASFB_ = false;
    SetActive(FBInteractiveWindow, false);
    DropConnect();
}

void LoginWindow::DropGPC() {
    continueASGPC_ = false;
    SetActive(GPCInteractiveWindow, false);
    DropConnect();
}

// Touches no panel: the cleared flag shows its effect at the next Open, which picks the panel from
// it.
void LoginWindow::SocialLogout() {
    continueASFB_ = false;
    if (ILoginServices* services = Services()) services->SocialLogout();
}

void LoginWindow::GPCLogout() {
    continueASGPC_ = false;
    if (ILoginServices* services = Services()) services->GPCLogout();
}

// Settings.

void LoginWindow::RememberSelect() {
    // The toggle is stored at once, but it takes effect only at a later start, as Open tries the
    // automatic sign-in on its first opening only.
    remember_ = !remember_;
    SetActive(rememberToggleView, remember_);
    PlayerEntity::LocalConfig.AutoLatestIntering = remember_;
    SaveConfig();
}

void LoginWindow::ShowTUPP() {
    SetActive(_TermsOfUseWindow, true);
    if (engine::UIScrollView* view = _TermsOfUseScrollView.get()) view->ResetPosition();
}

void LoginWindow::AcceptedTUPP() {
    SetActive(_TermsOfUseWindow, false);
    PlayerEntity::LocalConfig.ViewedTUPP = true;
    SaveConfig();
}

void LoginWindow::SaveConfig() {
    PlayerEntity::SavePlayerLocalConfigs();
}

// Widgets.

void LoginWindow::HideSelectLogin(bool hide) {
    // The locker and the sign-in buttons always get opposite states, so the buttons cannot be used
    // while an attempt shows its status.
    SetActive(ScreenLocker, hide);
    SetActive(authorizeButtons, !hide);
}

void LoginWindow::SetStatus(std::string text) {
    // The text is kept without dots so that Update can append a new number of them each time. The
    // count is not restarted: at 2, a new "Upload Data" appears as "Upload Data..".
    reservedText_ = std::move(text);
    if (engine::UILabel* label = labelStatus.get())
        label->SetText(reservedText_ + std::string(static_cast<size_t>(countDots), '.'));
}

void LoginWindow::SetActive(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (engine::SceneObject* o = object.get()) o->SetActive(on);
}

}  // namespace tharnvale
