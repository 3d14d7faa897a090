#pragma once
// The sign-in screen: play as a guest, with the social network, with the game services, or
// offline. An online choice connects to the database, checks the data version, registers
// the account and then asks for character creation (no character yet) or the lobby; offline
// play warns that everything stays on this device and goes the same way on the offline
// store. A status line with running dots says what the sign-in is doing.
//
// Each sign-in runs as one attempt: cancelling it or choosing offline ends the attempt, and
// whatever answers it still had coming are ignored, so an abandoned online sign-in can never
// turn offline play online later.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/core/action.h"
#include "engine/core/object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_texture.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class ILoginServices;
struct UserIcon;

class LoginWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::LoginWindow;
    LoginWindow() { WindowEnum = kWindowEnum; }
    static constexpr float kDotSeconds = 0.24f;

    void InitWindow() override;
    UIWindow* Open() override;

    void TryLoginGuest();
    void TryOffline();
    void ConnectFb();
    void ConnectGPC();
    void ContinueAsFB();
    void ContinueAsGPC();
    void DropConnect();
    void DropFB();
    void DropGPC();
    void ShowTUPP();
    void AcceptedTUPP();
    void RememberSelect();
    void SocialLogout();
    void GPCLogout();
    void CheckVersionEnd(bool applyed);
    void StartNextState();

    const std::string& reservedText() const { return reservedText_; }
    bool remember() const { return remember_; }
    bool continueASFB() const { return continueASFB_; }
    bool continueASGPC() const { return continueASGPC_; }
    // A sign-in attempt is under way (connecting or past it, until it ends or is left).
    bool authRunning() const { return authRunning_; }

protected:
    void Update() override;

private:
    // Each step of an attempt runs only while that attempt is the current one.
    using Step = engine::Action<>;
    std::uint64_t BeginAttempt();
    void EndAttempt();
    Step Guarded(std::uint64_t attempt, Step step);
    template <class... A, class F>
    engine::Action<A...> GuardedWith(std::uint64_t attempt, F step);
    void Post(std::uint64_t attempt, Step step);

    void ConnectDB(std::uint64_t attempt, Step rdyAct);
    void PostVersionCheck(std::uint64_t attempt);
    void ResolveConflict(std::uint64_t attempt, bool social);
    void ShowFbPicture(const UserIcon& icon);
    void HideSelectLogin(bool hide);
    void SetStatus(std::string text);
    void SaveConfig();
    void StartNextStateOf(std::uint64_t attempt);
    ILoginServices* Services() const;
    static void SetActive(const engine::Ref<engine::SceneObject>& object, bool on);
    void Bind(const engine::Ref<engine::UIButton>& button, void (LoginWindow::*operation)());

    engine::Ref<engine::UIButton> _ContinueAsGuest;
    engine::Ref<engine::UIButton> _ContinueAsOffline;
    engine::Ref<engine::SceneObject> ScreenLocker;
    engine::Ref<engine::SceneObject> authorizeButtons;
    engine::Ref<engine::UIButton> _ContinueAsFB;
    engine::Ref<engine::UIButton> _ContinueAsGPC;
    engine::Ref<engine::UIButton> _CancelConnect;
    engine::Ref<engine::UIButton> _TermsOfUse;
    engine::Ref<engine::SceneObject> _TermsOfUseWindow;
    engine::Ref<engine::UIScrollView> _TermsOfUseScrollView;
    engine::Ref<engine::UIButton> _TermsOfUseAccept;
    engine::Ref<engine::UILabel> labelStatus;
    engine::Ref<engine::UIButton> _rememberToggle;
    engine::Ref<engine::SceneObject> rememberToggleView;
    engine::Ref<engine::SceneObject> FBInteractiveWindow;
    engine::Ref<engine::UITexture> _fbUserIcon;
    engine::Ref<engine::UIButton> _fbContinueButton;
    engine::Ref<engine::UIButton> _fbUnconnect;
    engine::Ref<engine::UIButton> _fbOffline;
    engine::Ref<engine::SceneObject> GPCInteractiveWindow;
    engine::Ref<engine::UIButton> _gpcContinueButton;
    engine::Ref<engine::UIButton> _gpcUnconnect;
    engine::Ref<engine::UIButton> _gpcOffline;

    std::string reservedText_;
    int countDots = 0;
    float delayDots = 0.0f;
    bool remember_ = false;
    bool firstOpen = true;
    // A refused stored sign-in, shown until the player dismisses it: a state change still
    // under way from the refused attempt may close the pop-up, and the next opening shows it
    // again.
    std::optional<std::string> refusal_;
    void ShowRefusal();
    bool continueASFB_ = false;
    bool continueASGPC_ = false;
    bool authRunning_ = false;
    std::uint64_t attempt_ = 0;
};

}  // namespace tharnvale
