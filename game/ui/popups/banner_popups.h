#pragma once
// The location-name banner and the blinking status toast.

#include <span>
#include <string>

#include "engine/ui/ui_label.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

// Fades the name in over 2.4 s, holds it, fades it out and closes: the second phase runs
// from 2 down to 0 over 3.7 s and shows only values up to 1.
class PreviewLocationPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::PreviewLocationPopUp;
    PreviewLocationPopUp() { WindowEnum = kWindowEnum; }
    static constexpr float kFadeInSeconds = 2.4f;
    static constexpr float kHoldAndFadeOutSeconds = 3.7f;

    void InitWindow() override;
    UIWindow* Close() override;
    void Show(const std::string& text);

    float labelAlpha() const { return llbl ? llbl->alpha() : 0.0f; }
    std::string text() const { return llbl ? llbl->text() : std::string(); }

private:
    void FadeIn(float v);
    void Hide(float v);

    int hashCode_ = 0;
    engine::Ref<engine::UILabel> llbl;
};

// A status line (room progress, players joining) that blinks from full to nothing and back
// every 2 s while it has time to live, then closes.
class StatusInvadePopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::StatusInvadePopUp;
    StatusInvadePopUp() { WindowEnum = kWindowEnum; }

    void InitWindow() override;
    void Show(const std::string& text, float timeAlive);
    // True while time to live remains; it also asks for the blink to run again, so a toast
    // whose window was closed and reopened goes on blinking.
    bool InProcces();
    void Disabe() { blinking_ = false; }

    float textAlpha() const { return textLabel ? textLabel->alpha() : 0.0f; }

protected:
    void Update() override;
    void OnDisable() override { blinking_ = false; }

private:
    void Blink(float dt);
    void SetAlpha(float alpha);

    bool forward = false;
    float rewindTime = 1.0f;
    float timeAlive = 0.0f;
    bool wantedRoutineStart = false;
    float windSpeed = 1.0f;
    bool blinking_ = false;
    engine::Ref<engine::UILabel> textLabel;
};

}  // namespace tharnvale
