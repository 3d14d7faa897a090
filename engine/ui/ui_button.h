#pragma once
// A pressable widget: clicks raise onClick, and the target widget takes the colour of the
// button's state (normal, hover, pressed, disabled). Only the colour's red, green and blue
// follow the state; alpha stays the widget's own, so fades and state colours never fight.
// The normal colour is the target's colour when the button wakes (SetDefaultColor changes it).
//
// A sprite target may also change its picture: `pressedSprite` while pressed and
// `disabledSprite` while disabled (empty: keep the picture). The normal picture is the one the
// target shows when the button wakes, or whatever picture another part of the game gave it
// since.
//
// The button is enabled while the collider on its object is: SetIsEnabled switches the
// collider, so a disabled button takes no hits at all.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_callbacks.h"
#include "engine/ui/ui_event_receiver.h"

namespace engine {

class UICollider;
class UIWidget;

class UIButton : public Component, public UIEventReceiver, public UICallbackFields {
public:
    Event<> onClick;

    bool isEnabled() const;
    void SetIsEnabled(bool enabled);
    UICollider* collider() const;

    UIWidget* tweenTarget() const;
    const Color& defaultColor() const { return defaultColor_; }
    void SetDefaultColor(const Color& color);
    Color hoverColor{0.88f, 0.78f, 0.59f, 1.0f};
    Color pressedColor{0.72f, 0.64f, 0.48f, 1.0f};
    Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
    std::string pressedSprite;
    std::string disabledSprite;

    void OnPress(bool pressed) override;
    void OnClick() override;
    void OnHover(bool over) override;

    void VisitFields(FieldVisitor& v) override;
    void VisitCallbackFields(const Visit& visit) override;

protected:
    void Awake() override;
    void OnEnable() override { ShowState(); }

private:
    void ShowState();

    Ref<UIWidget> tweenTarget_;
    Color defaultColor_ = Color::white();
    bool pressed_ = false;
    bool hovered_ = false;
    std::vector<std::string> onClickNames_;
    std::string normalSprite_;
};

}  // namespace engine
