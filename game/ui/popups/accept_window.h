#pragma once
// Confirmation: a question with two answers (apply, cancel) or three buttons where the left
// and right answers are named by the caller. Each answer callback runs at most once.

#include <span>
#include <string>

#include "engine/core/action.h"
#include "engine/ui/ui_label.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class AcceptWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::AcceptWindow;
    AcceptWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<AcceptWindow>> TemplateCallbacks();

    void InitWindow() override;
    UIWindow* Open() override;

    void Show(const std::string& Text, engine::Action<bool> accepted,
              const std::string& ApplyButtonText);
    void ShowThird(const std::string& Text, engine::Action<bool> left, const std::string& RightText,
                   const std::string& LeftText);
    void Apply();
    void Cancel();
    void ApplyLeft();
    void ApplyRight();

private:
    void Answer(engine::Action<bool>& callback, bool answer);

    engine::Action<bool> _accepted;
    engine::Action<bool> _acceptedTri;
    engine::Ref<engine::SceneObject> variantDva;
    engine::Ref<engine::SceneObject> variantTri;
    engine::Ref<engine::UILabel> textLabel;
    engine::Ref<engine::UILabel> applyButtonLabel;
    engine::Ref<engine::UILabel> textLabeltRI;
    engine::Ref<engine::UILabel> applyButtonLabelLeft;
    engine::Ref<engine::UILabel> applyButtonLabelRight;
};

}  // namespace tharnvale
