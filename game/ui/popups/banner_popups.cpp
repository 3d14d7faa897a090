/*
 * Runs two timed text pop-ups. The location banner chains two alpha animations under one key: Show
 * starts the fade-in, FadeIn starts the second phase at full alpha, and Hide closes the window at
 * zero. The status toast keeps its own time: Show or InProcces requests the blink, Update starts
 * it, and Blink sets the alpha and closes the window when the time runs out.
 */
#include "game/ui/popups/banner_popups.h"

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/widgets/player_text.h"

namespace tharnvale {

void PreviewLocationPopUp::InitWindow() {
    llbl = Part<engine::UILabel>("Label");
    if (UISingleton* ui = UISingleton::Current()) hashCode_ = ui->NewAnimationKey();
    UIWindow::InitWindow();
}

void PreviewLocationPopUp::Show(const std::string& text) {
    if (llbl) llbl->SetText(text);
    if (UISingleton* ui = UISingleton::Current())
        ui->AnimateAlfa(
            [self = engine::Ref<PreviewLocationPopUp>(this)](float v) {
                if (self) self->FadeIn(v);
            },
            kFadeInSeconds, hashCode_);
}

void PreviewLocationPopUp::FadeIn(float v) {
    if (llbl) llbl->SetAlpha(v);
    // Waits for the exact end value, then reuses the same key for the second phase, so Close has a
    // single key to kill.
    if (v != 1.0f) return;
    UISingleton* ui = UISingleton::Current();
    if (!ui) return;
    ui->KillAnimationAlpha(hashCode_);
    ui->AnimateAlfa(
        [self = engine::Ref<PreviewLocationPopUp>(this)](float h) {
            if (self) self->Hide(h);
        },
        2.0f, kHoldAndFadeOutSeconds, hashCode_);
}

void PreviewLocationPopUp::Hide(float v) {
    // From 2 to 1 the label keeps the full alpha FadeIn left. At an even pace that is 1.85 s of
    // hold and 1.85 s of fading.
    if (v > 1.0f) return;
    if (llbl) llbl->SetAlpha(v);
    if (v == 0.0f) Close();
}

UIWindow* PreviewLocationPopUp::Close() {
    // Stops a phase that is still running, so it does not go on changing the label after the
    // close.
    if (UISingleton* ui = UISingleton::Current()) ui->KillAnimationAlpha(hashCode_);
    return UIWindow::Close();
}

void StatusInvadePopUp::InitWindow() {
    textLabel = Part<engine::UILabel>("Text");
    UIWindow::InitWindow();
}

void StatusInvadePopUp::Show(const std::string& text, float seconds) {
    timeAlive = seconds;
    // Join messages carry players' nicknames.
    if (textLabel) ShowPlayerText(*textLabel, text, 2 * kPlayerTextMaxLength);
    blinking_ = false;
    SetAlpha(0.0f);
    wantedRoutineStart = true;
}

bool StatusInvadePopUp::InProcces() {
    if (timeAlive <= 0.0f) return false;
    wantedRoutineStart = true;
    return true;
}

void StatusInvadePopUp::Update() {
    // The request outlives OnDisable, which clears only blinking_, so a blink asked for while the
    // window was disabled starts at the next Update.
    if (wantedRoutineStart) {
        blinking_ = true;
        wantedRoutineStart = false;
    }
    if (blinking_) Blink(engine::Time::deltaTime());
}

void StatusInvadePopUp::Blink(float dt) {
    // The direction turns only once an end is reached or passed; a small overshoot such as -0.02
    // is clamped when the alpha is set.
    if (rewindTime <= 0.0f)
        forward = true;
    else if (rewindTime >= 1.0f)
        forward = false;
    rewindTime += (forward ? dt : -dt) * windSpeed;
    SetAlpha(engine::Mathf::Clamp01(rewindTime / windSpeed));
    timeAlive -= dt;
    if (timeAlive <= 0.0f) {
        blinking_ = false;
        SetAlpha(0.0f);
        Close();
    }
}

void StatusInvadePopUp::SetAlpha(float alpha) {
    if (textLabel) textLabel->SetAlpha(alpha);
}

}  // namespace tharnvale
