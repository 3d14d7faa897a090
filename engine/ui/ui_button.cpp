/*
 * Turns pointer events and the collider's enabled state into a colour and, for sprites, a picture
 * on the target widget. The event handlers and setters only record what changed and then call
 * ShowState, which works out the whole look afresh. Awake has to read the target's normal look
 * before the first ShowState paints over it.
 */
#include "engine/ui/ui_button.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_widget.h"

namespace engine {

ENGINE_COMPONENT(UIButton);

void UIButton::VisitFields(FieldVisitor& v) {
    v("tweenTarget", tweenTarget_);
    v("hoverColor", hoverColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
    v("pressedSprite", pressedSprite);
    v("disabledSprite", disabledSprite);
    v("onClick", onClickNames_);
}

// The click event carries no arguments, so a named action subscribes to it directly.
void UIButton::VisitCallbackFields(const Visit& visit) {
    visit("onClick", onClickNames_, [this](const Action<>& a) { onClick.Subscribe(a); });
}

void UIButton::Awake() {
    if (const UIWidget* target = tweenTarget()) defaultColor_ = target->color();
    if (const auto* sprite = dynamic_cast<const UISprite*>(tweenTarget()))
        normalSprite_ = sprite->spriteName();
}

UIWidget* UIButton::tweenTarget() const {
    if (UIWidget* w = tweenTarget_.get()) return w;
    return GetComponent<UIWidget>();
}

UICollider* UIButton::collider() const {
    return GetComponent<UICollider>();
}

// A button without a collider counts as disabled, and so shows disabledColor.
bool UIButton::isEnabled() const {
    const UICollider* c = collider();
    return enabled() && c && c->enabled();
}

void UIButton::SetIsEnabled(bool on) {
    if (UICollider* c = collider()) c->SetEnabled(on);
    // Without this, a button switched off while held would look pressed when switched on again.
    if (!on) pressed_ = hovered_ = false;
    ShowState();
}

void UIButton::SetDefaultColor(const Color& color) {
    defaultColor_ = color;
    ShowState();
}

void UIButton::OnPress(bool pressed) {
    pressed_ = pressed;
    ShowState();
}

void UIButton::OnHover(bool over) {
    hovered_ = over;
    ShowState();
}

void UIButton::OnClick() {
    // A click is settled before the release handlers run, and one of them may have switched the
    // collider off since.
    if (isEnabled()) onClick.Raise();
}

void UIButton::ShowState() {
    UIWidget* target = tweenTarget();
    if (!target) return;
    // The order is the priority: disabled beats pressed, and pressed beats hover.
    const Color& state = !isEnabled() ? disabledColor
                         : pressed_   ? pressedColor
                         : hovered_   ? hoverColor
                                      : defaultColor_;
    target->SetColor({state.r, state.g, state.b, target->alpha()});
    auto* sprite = dynamic_cast<UISprite*>(target);
    if (!sprite || (pressedSprite.empty() && disabledSprite.empty())) return;
    const std::string& shown = sprite->spriteName();
    // A picture that is neither state sprite came from elsewhere and becomes the new normal one.
    // With "up" showing and pressedSprite "down", a press stores "up" and shows "down"; the
    // release finds "down", leaves the stored name alone and goes back to "up".
    if (shown != pressedSprite && shown != disabledSprite) normalSprite_ = shown;
    const std::string& wanted = !isEnabled() && !disabledSprite.empty()             ? disabledSprite
                                : isEnabled() && pressed_ && !pressedSprite.empty() ? pressedSprite
                                                                                    : normalSprite_;
    if (wanted != shown) sprite->SetSpriteName(wanted);
}

}  // namespace engine
