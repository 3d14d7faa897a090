/*
 * Keeps a clamped value and mirrors it into the foreground widget. Set stores the value, refreshes
 * the display through the virtual ShowValue and then notifies, so listeners find both up to date.
 */
#include "engine/ui/ui_progress_bar.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/ui/ui_sprite.h"

namespace engine {

ENGINE_COMPONENT(UIProgressBar);

void UIProgressBar::VisitFields(FieldVisitor& v) {
    v("value", value_);
    v("foreground", foreground_);
    v("onChange", onChangeNames_);
    // Loading only clamps; Awake shows the value.
    if (v.reading()) value_ = Mathf::Clamp01(value_);
}

void UIProgressBar::VisitCallbackFields(const Visit& visit) {
    visit("onChange", onChangeNames_, SubscribeIgnoringArguments(onChange));
}

void UIProgressBar::Set(float value, bool notify) {
    // NaN from a division by a zero maximum must not poison the bar.
    const float clamped = value == value ? Mathf::Clamp01(value) : 0.0f;
    // Compared after clamping, so setting 1.5 on a full bar does nothing.
    if (clamped == value_) return;
    value_ = clamped;
    ShowValue();
    if (notify) onChange.Raise(value_);
}

void UIProgressBar::SetForeground(UIWidget* widget) {
    foreground_ = widget;
    ShowValue();
}

Color UIProgressBar::foregroundColor() const {
    const UIWidget* fg = foreground_.get();
    return fg ? fg->color() : Color::white();
}

void UIProgressBar::SetForegroundColor(const Color& color) {
    if (UIWidget* fg = foreground_.get()) fg->SetColor(color);
}

// Does nothing when the foreground is null or isn't a sprite, as the cast then gives null.
void UIProgressBar::ShowValue() {
    if (auto* sprite = dynamic_cast<UISprite*>(foreground_.get())) sprite->SetFillAmount(value_);
}

}  // namespace engine
