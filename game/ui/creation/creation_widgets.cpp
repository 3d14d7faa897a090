/*
 * Turns presses, drags, slider moves and typed numbers on the creation screen's controls into
 * callbacks carrying a chosen value, weight or colour. An owner calls a control's Init to set its
 * callback and load its starting state, and input then flows from the engine's events through the
 * control to that callback. The colour widget also keeps three sliders, three typed fields and a
 * swatch in step, whichever of them the player edits. Linked parts are looked up on use and
 * skipped when absent, so a control with a part missing still works with the rest.
 */
#include "game/ui/creation/creation_widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_scroll_view.h"

namespace tharnvale {

namespace {

// Shown in the typed fields: the channel × 255 with the fraction dropped.
std::string ChannelText(float channel) {
    // Clamping comes first, so an out-of-range channel still shows 0 to 255; 0.5 gives 127.5 and
    // shows as 127.
    return std::to_string(static_cast<int>(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Preset buttons.

void PresetButton::Init(const std::string& label, engine::UIScrollView* scrollView) {
    if (engine::UILabel* l = uILabel.get()) l->SetText(label);
    if (engine::UIDragScrollView* drag = uIDragScrollView.get()) drag->SetScrollView(scrollView);
}

void PresetButton::VisitFields(engine::FieldVisitor& v) {
    DragCancelButton<int>::VisitFields(v);
    v("uIDragScrollView", uIDragScrollView);
}

// Skin tones.

void ColorButton::OnPress(bool pressed) {
    // The choice is made on release, and only if no drag was noted since the press; each new press
    // starts with the mark cleared.
    if (pressed) {
        _dragged = false;
        return;
    }
    if (_dragged) {
        _dragged = false;
        return;
    }
    PlayInterfaceSound("Click_Sound_3");
    if (selectedColor) selectedColor(fillValue);
}

void ColorButton::OnDrag(engine::Vector2 delta) {
    // The squared length is compared, so the limit is in squared units. Each delta is tested
    // alone: several small ones are not added up.
    if (delta.sqrMagnitude() > kCreationButtonDragCancel) _dragged = true;
}

void ColorButton::VisitFields(engine::FieldVisitor& v) {
    v("colorButton", colorButton);
    v("fillValue", fillValue);
}

void SkinColorGradient::Init(engine::Action<float> callback) {
    changedColor = std::move(callback);
    if (engine::UISlider* s = slider.get()) {
        // Removing the handler before adding it keeps a repeated Init from stacking calls, and
        // leaves the slider's other listeners in place.
        s->onChange.Unsubscribe(engine::Bind(this, &SkinColorGradient::SliderChanged));
        s->onChange.Subscribe(engine::Bind(this, &SkinColorGradient::SliderChanged));
    }
}

void SkinColorGradient::SliderChanged(float value) {
    if (changedColor) changedColor(value);
}

void SkinColorGradient::SetSliderValue(float value) {
    if (engine::UISlider* s = slider.get()) s->Set(value, false);
}

void SkinColorGradient::SetTexture(std::string name) {
    if (engine::UITexture* t = skinGradient.get()) t->SetTexture(std::move(name));
}

void SkinColorGradient::VisitFields(engine::FieldVisitor& v) {
    v("skinGradient", skinGradient);
    v("slider", slider);
}

// Face shapes.

void BlendShapeSlider::Init(int id, const std::string& name, engine::UIScrollView* scrollView) {
    index = id;
    if (engine::UILabel* l = uILabel.get()) l->SetText(name);
    if (engine::UIDragScrollView* drag = UIDragScrollView.get()) drag->SetScrollView(scrollView);
}

float BlendShapeSlider::Weight() const {
    // The weight runs from 1 to 100 and never reaches 0: a slider at 0.5 gives 50, while 0 and
    // 0.005 both give 1.
    return std::clamp(value() * 100.0f, 1.0f, 100.0f);
}

void BlendShapeSlider::Report() {
    if (OnChange) OnChange(index, Weight());
}

void BlendShapeSlider::OnPress(bool pressed) {
    if (pressed) {
        // Undoes the switch-off made by OnDrag, so a new press starts with list scrolling
        // available again.
        if (engine::UIDragScrollView* drag = UIDragScrollView.get()) drag->SetEnabled(true);
        UISlider::OnPress(true);
        return;
    }
    UISlider::OnPress(false);
    Report();
}

void BlendShapeSlider::OnDrag(engine::Vector2 delta) {
    Report();
    UISlider::OnDrag(delta);
    // Once the slider is being dragged, the list must not scroll along with it; this stays off
    // until the next press.
    if (engine::UIDragScrollView* drag = UIDragScrollView.get()) drag->SetEnabled(false);
}

void BlendShapeSlider::VisitFields(engine::FieldVisitor& v) {
    UISlider::VisitFields(v);
    v("index", index);
    v("UIDragScrollView", UIDragScrollView);
    v("uILabel", uILabel);
}

// Colours.

void ColorRGBSlidersWidget::Init(engine::Action<const engine::Color&> callback,
                                 const engine::Color& color) {
    // The widget is shared, so the previous user's callback is dropped before the new colour is
    // loaded. The new one is stored only after loading, so neither can be told of a change the
    // player did not make.
    colorChanged = nullptr;
    for (size_t i = 0; i < 3; ++i) {
        if (engine::UISlider* s = sliderRGB[i].get()) {
            // Clears all listeners, not just this widget's own, so anything else subscribed here
            // is lost on each Init.
            s->onChange.Clear();
            s->onChange.Subscribe(engine::Bind(this, &ColorRGBSlidersWidget::ColorChanged));
        }
        if (engine::UIInput* in = inputRGB[i].get()) {
            in->onSubmit.Clear();
            in->onSubmit.Subscribe(engine::Bind(this, &ColorRGBSlidersWidget::InputFieldChanged));
        }
    }
    SetColorValues(color);
    colorChanged = std::move(callback);
    bound_ = true;
}

void ColorRGBSlidersWidget::SetColorValues(const engine::Color& color) {
    const float channels[3] = {color.r, color.g, color.b};
    for (size_t i = 0; i < 3; ++i) {
        if (engine::UISlider* s = sliderRGB[i].get()) s->Set(channels[i], false);
        if (engine::UIInput* in = inputRGB[i].get()) in->SetText(ChannelText(channels[i]), false);
    }
    ShowSwatch(color);
}

// Alpha is forced to 1 so that the swatch stays opaque whatever alpha the given colour carries.
void ColorRGBSlidersWidget::ShowSwatch(const engine::Color& color) {
    if (engine::UISprite* swatch = previewColor.get())
        swatch->SetColor(engine::Color(color.r, color.g, color.b, 1.0f));
}

// The passed value does not say which slider moved, so all three are read again; a missing slider
// counts as 0.
void ColorRGBSlidersWidget::ColorChanged(float) {
    float channels[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        if (engine::UISlider* s = sliderRGB[i].get()) channels[i] = s->value();
        if (engine::UIInput* in = inputRGB[i].get()) in->SetText(ChannelText(channels[i]), false);
    }
    const engine::Color color(channels[0], channels[1], channels[2], 1.0f);
    ShowSwatch(color);
    if (colorChanged) colorChanged(color);
}

// Accepts whole numbers with an optional minus sign: "300" gives 255 and "-5" gives 0, while empty
// text, "-", "12a" and "2.5" give no value.
std::optional<int> ColorRGBSlidersWidget::ReadChannel(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Past 255 the digits no longer matter: the channel is at its end either way.
        number = std::min<long long>(number * 10 + (c - '0'), 1000);
    }
    if (negative) return 0;
    return static_cast<int>(std::min<long long>(number, 255));
}

// Every field is read before anything is written, so one unreadable field leaves the sliders,
// swatch and callback untouched.
void ColorRGBSlidersWidget::InputFieldChanged() {
    int numbers[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        engine::UIInput* in = inputRGB[i].get();
        if (!in) continue;
        const std::optional<int> n = ReadChannel(in->text());
        if (!n) return;
        numbers[i] = *n;
    }
    float channels[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        channels[i] = static_cast<float>(numbers[i]) / 255.0f;
        // Writes the number itself rather than going through ChannelText, whose dropped fraction
        // could show one less after the division by 255.
        if (engine::UIInput* in = inputRGB[i].get()) in->SetText(std::to_string(numbers[i]), false);
        if (engine::UISlider* s = sliderRGB[i].get()) s->Set(channels[i], false);
    }
    const engine::Color color(channels[0], channels[1], channels[2], 1.0f);
    ShowSwatch(color);
    if (colorChanged) colorChanged(color);
}

void ColorRGBSlidersWidget::MoveYPosition(float y) {
    engine::Vector3 at = transform().localPosition();
    at.y = y;
    transform().SetLocalPosition(at);
}

void ColorRGBSlidersWidget::VisitFields(engine::FieldVisitor& v) {
    // Slots 0, 1 and 2 are red, green and blue in both arrays; the loops over channels rely on
    // that order.
    v("inputR", inputRGB[0]);
    v("inputG", inputRGB[1]);
    v("inputB", inputRGB[2]);
    v("previewColor", previewColor);
    v("sliderR", sliderRGB[0]);
    v("sliderG", sliderRGB[1]);
    v("sliderB", sliderRGB[2]);
}

// Hair and head objects.

HairButton* HairButton::Upload(const std::string& atlas, const std::string& icon) {
    SetSprite(icon, atlas);
    SetEnable(true);
    return this;
}

void HairButton::Disable() {
    // Dropping the handlers keeps a button that is later reused from also reporting its old
    // choice.
    Pressed.Clear();
    SetSprite("");
    SetEnable(false);
}

void HairButton::VisitFields(engine::FieldVisitor& v) {
    SimpleSpriteButton::VisitFields(v);
    v("scrollDragView", scrollDragView);
}

ENGINE_COMPONENT(PresetButton);
ENGINE_COMPONENT(ColorButton);
ENGINE_COMPONENT(SkinColorGradient);
ENGINE_COMPONENT(BlendShapeSlider);
ENGINE_COMPONENT(ColorRGBSlidersWidget);
ENGINE_COMPONENT(HairButton);
ENGINE_COMPONENT(SpecialObjectButton);

}  // namespace tharnvale
