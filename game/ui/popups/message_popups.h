#pragma once
// The message pop-ups: a warning with an OK button and an optional one-shot callback, an
// error with a title and either an action button or an OK button, and a one-line warning
// that fades out by itself.

#include <span>
#include <string>

#include "engine/core/action.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class WarningPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::WarningPopUp;
    WarningPopUp() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<WarningPopUp>> TemplateCallbacks();

    void InitWindow() override;
    UIWindow* Open() override;
    // The stored callback is replaced only when one is given.
    void Show(const std::string& text, engine::Action<> calling = nullptr);
    void SClose();

private:
    engine::Ref<engine::UILabel> textLabel;
    engine::Ref<engine::UIButton> okButton;
    engine::Action<> OnClick;
};

class ErorrPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ErorrPopUp;
    ErorrPopUp() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<ErorrPopUp>> TemplateCallbacks();

    void InitWindow() override;
    void SetStatus(const std::string& text, const std::string& tittletext, engine::Action<> action,
                   const std::string& textButton);
    void Pressed();

private:
    void Ok() { Close(); }
    static void Show(const engine::Ref<engine::UIButton>& button, bool on) {
        if (button) button->gameObject().SetActive(on);
    }

    engine::Ref<engine::UIButton> _buttonAction;
    engine::Ref<engine::UILabel> _buttonActionText;
    engine::Ref<engine::UIButton> _buttonOk;
    engine::Action<> _cashedAction;
    engine::Ref<engine::UILabel> _labelText;
    engine::Ref<engine::UILabel> _labelTittle;
};

class MiniWarningPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::MiniWarningPopUp;
    MiniWarningPopUp() { WindowEnum = kWindowEnum; }
    static constexpr float kFadeSeconds = 4.0f;

    void InitWindow() override;
    UIWindow* Open() override;
    // Full opacity, then down to nothing over 4 s; a new call starts the fade again. The
    // pop-up stays open with an invisible line.
    void Show(const std::string& text);

    int hashCode() const { return hashCode_; }

private:
    int hashCode_ = 0;
    engine::Ref<engine::UILabel> messageField;
};

}  // namespace tharnvale
