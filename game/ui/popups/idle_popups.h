#pragma once
// Pop-ups that have templates and identifiers but that nothing in the game opens yet: a
// dialogue line, an interaction button with an icon, and a status line.

#include <any>
#include <span>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class DialoguePopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::DialoguePopUp;
    DialoguePopUp() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<DialoguePopUp>> TemplateCallbacks();

    void InitWindow() override;
    UIWindow* Close() override;
    // A string becomes the text; anything else is ignored.
    void SetIObject(const std::any& infObject) override;
    void SimpleClose() { Close(); }

private:
    engine::Ref<engine::UILabel> textField;
};

class InteractiovPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::InteractiovPopUp;
    InteractiovPopUp() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<InteractiovPopUp>> TemplateCallbacks();

    void InitWindow() override;
    UIWindow* Close() override;
    void SetCallBack(engine::Action<> callback);
    void RemoveCallBack(const engine::Action<>& callback);
    // Runs the stored callbacks once and forgets them.
    void ExecuteInteractive();
    void ChangeIcon(const std::string& spriteName);

private:
    engine::Ref<engine::UISprite> iconActive;
    std::vector<engine::Action<>> onInteractiveExecute;
};

class StatusPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::StatusPopUp;
    StatusPopUp() { WindowEnum = kWindowEnum; }

    void InitWindow() override;
    void SetStatus(const std::string& text);

private:
    engine::Ref<engine::UILabel> label;
};

}  // namespace tharnvale
