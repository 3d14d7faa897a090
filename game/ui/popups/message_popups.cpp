/*
 * Fills, closes and fades the three message pop-ups. Show and SetStatus only fill a window and do
 * not open it. SClose and Pressed take the stored callback out, close the window and only then run
 * it. The fading pop-up stores no callback and hands its label to the manager's keyed fade
 * instead.
 */
#include "game/ui/popups/message_popups.h"

#include "game/ui/ui_singleton.h"

namespace tharnvale {

std::span<const TemplateCallback<WarningPopUp>> WarningPopUp::TemplateCallbacks() {
    // The template's controls refer to the operation by this name, so both must change together.
    // The array is static so that the returned span outlives the call.
    static constexpr TemplateCallback<WarningPopUp> rows[] = {{"SClose", &WarningPopUp::SClose}};
    return rows;
}

void WarningPopUp::InitWindow() {
    textLabel = Part<engine::UILabel>("Text");
    okButton = gameObject().GetComponentInChildren<engine::UIButton>(true);
    UIWindow::InitWindow();
}

UIWindow* WarningPopUp::Open() {
    PlaySound("popup");
    return UIWindow::Open();
}

void WarningPopUp::Show(const std::string& text, engine::Action<> calling) {
    if (textLabel) textLabel->SetText(text);
    if (calling) OnClick = std::move(calling);
}

void WarningPopUp::SClose() {
    // Taken out before closing, so a callback that calls Show with a new callback does not have
    // that one cleared here.
    engine::Action<> taken = std::move(OnClick);
    OnClick = nullptr;
    Close();
    taken();
}

std::span<const TemplateCallback<ErorrPopUp>> ErorrPopUp::TemplateCallbacks() {
    static constexpr TemplateCallback<ErorrPopUp> rows[] = {{"Pressed", &ErorrPopUp::Pressed},
                                                            {"Ok", &ErorrPopUp::Ok}};
    return rows;
}

void ErorrPopUp::InitWindow() {
    _buttonAction = Part<engine::UIButton>("Action");
    _buttonActionText = Part<engine::UILabel>("Action/Label");
    _buttonOk = Part<engine::UIButton>("Ok");
    _labelText = Part<engine::UILabel>("Text");
    _labelTittle = Part<engine::UILabel>("Title");
    Show(_buttonAction, false);
    Show(_buttonOk, false);
    UIWindow::InitWindow();
}

void ErorrPopUp::SetStatus(const std::string& text, const std::string& tittletext,
                           engine::Action<> action, const std::string& textButton) {
    if (_buttonActionText) _buttonActionText->SetText(textButton);
    if (_labelTittle) _labelTittle->SetText(tittletext);
    if (_labelText) _labelText->SetText(text);
    // The parameter is moved from here, so the tests below must use the field: with an action the
    // action button shows, without one the OK button.
    _cashedAction = std::move(action);
    Show(_buttonAction, static_cast<bool>(_cashedAction));
    Show(_buttonOk, !_cashedAction);
    PlaySound("popup");
}

void ErorrPopUp::Pressed() {
    engine::Action<> taken = std::move(_cashedAction);
    _cashedAction = nullptr;
    // Hidden before the callback runs, so if that calls SetStatus, the button it chooses stays
    // shown.
    Show(taken ? _buttonAction : _buttonOk, false);
    Close();
    taken();
}

void MiniWarningPopUp::InitWindow() {
    messageField = Part<engine::UILabel>("Message");
    if (messageField) messageField->SetUseFloatSpacing(true);
    if (UISingleton* ui = UISingleton::Current()) hashCode_ = ui->NewAnimationKey();
    UIWindow::InitWindow();
}

UIWindow* MiniWarningPopUp::Open() {
    PlaySound("popup");
    return UIWindow::Open();
}

void MiniWarningPopUp::Show(const std::string& text) {
    if (!messageField) return;
    messageField->SetText(text);
    // Set directly, so the line is visible even when there is no manager to run the fade.
    messageField->SetAlpha(1.0f);
    // The start of 1.0 is not below 0.9, so AnimateAlfa fades to 0. The setter checks its label
    // because the tween stays stored after the fade.
    if (UISingleton* ui = UISingleton::Current())
        ui->AnimateAlfa(
            [label = messageField](float a) {
                if (label) label->SetAlpha(a);
            },
            1.0f, kFadeSeconds, hashCode_);
}

}  // namespace tharnvale
