#pragma once
// The full-screen black fade: to black for a state change (OnLoad) or a cut-scene
// (OnLoadIn), and back (OnLoadOut), which the player may skip when the caller allows it.
// The state-change fade also sets the player's character's dodge flag, when it has one, so
// that nothing hits it while its state goes.
//
// All fades run under the pop-up's one key. A fade replaces whatever cut-scene fade is
// running under it (that fade's callback is dropped and never runs), so a fade always runs
// with its own setter to its own end. The state-change fade (OnLoad) is never replaced: a
// state change waiting for it would otherwise stay behind a black screen for ever. A
// cut-scene fade asked for while it runs does not start: the screen is going black anyway,
// so OnLoadIn's callback runs once it is black, and OnLoadOut's callback is dropped (the
// screen stays black for the state change).

#include <span>
#include <vector>

#include "engine/core/action.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_sprite.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class LoadingFade final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::LoadingFade;
    LoadingFade() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<LoadingFade>> TemplateCallbacks();

    static constexpr float kLoadSeconds = 0.5f;
    static constexpr float kCutSceneSeconds = 1.5f;

    void InitWindow() override;
    UIWindow* Close() override;

    void OnLoad(engine::Action<> loaded);
    void OnLoadIn(engine::Action<> hided);
    void OnLoadOut(engine::Action<> opened, bool canSkip);
    void SubscribeSkip(engine::Action<> skip);
    void Skip();
    void OpenSkip() { Open(); }

    float blackAlpha() const { return blackBg ? blackBg->alpha() : 0.0f; }
    int hashCode() const { return hashCode_; }

private:
    void StartFade(float from, float duration, std::function<void(float)> setter);
    void ShowSkip(bool on);
    void SetBlack(float alpha);
    static void RunOnce(engine::Action<>& callback);

    engine::Ref<engine::UISprite> blackBg;
    engine::Ref<engine::UIButton> SkipButton;
    engine::Action<> loaded_;
    bool loadRunning_ = false;  // the state-change fade has not reached black yet
    engine::Action<> hided_;
    engine::Action<> opened_;
    std::vector<engine::Action<>> skip_;
    int hashCode_ = 0;
};

}  // namespace tharnvale
