#pragma once
// The widgets of the creation screen's appearance tabs.
//
// Presses on the preset, class and skin-tone buttons are cancelled by one drag event whose
// squared length is above 10, so that their lists scroll under a finger without choosing;
// hair and head-object buttons are text buttons (above 80). A face-shape slider hands on
// weights of 1..100, never 0. The colour widget hands on colours with alpha 1: the eye,
// eye-shadow and lip setters keep their stored alpha (the saturation), the hair and
// head-object setters store it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_drag_scroll_view.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_texture.h"
#include "game/ui/widgets/simple_text_button.h"

namespace engine {
class UIScrollView;
}

namespace tharnvale {

// A preset or class in a scrolling list.
class PresetButton : public DragCancelButton<int> {
public:
    engine::Ref<engine::UIDragScrollView> uIDragScrollView;

    float DragCancelThreshold() const override { return kCreationButtonDragCancel; }
    void Init(const std::string& label, engine::UIScrollView* scrollView);
    bool dragged() const { return !nondragable; }

    void VisitFields(engine::FieldVisitor& v) override;
};

// A skin tone: a position along the skin-tone strip.
class ColorButton : public engine::Component, public engine::UIEventReceiver {
public:
    engine::Ref<engine::UISprite> colorButton;
    float fillValue = 0.0f;
    engine::Action<float> selectedColor;

    void OnPress(bool pressed) override;
    void OnDrag(engine::Vector2 delta) override;
    bool dragged() const { return _dragged; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool _dragged = false;
};

// The skin-tone strip under a slider of positions 0..1.
class SkinColorGradient : public engine::Component {
public:
    engine::Action<float> changedColor;
    engine::Ref<engine::UITexture> skinGradient;
    engine::Ref<engine::UISlider> slider;

    void Init(engine::Action<float> callback);
    // The slider shows the value; nothing is told.
    void SetSliderValue(float value);
    void SetColorByValue(float value) { SetSliderValue(value); }
    void SetTexture(std::string name);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void SliderChanged(float value);
};

// One face shape's weight. While the thumb is dragged the list under it does not scroll.
class BlendShapeSlider : public engine::UISlider {
public:
    int index = 0;
    engine::Action<int, float> OnChange;
    engine::Ref<engine::UIDragScrollView> UIDragScrollView;
    engine::Ref<engine::UILabel> uILabel;

    void Init(int id, const std::string& name, engine::UIScrollView* scrollView);
    // The weight the slider stands for: its value as 1..100.
    float Weight() const;

    void OnPress(bool pressed) override;
    void OnDrag(engine::Vector2 delta) override;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Report();
};

// Red, green and blue by three sliders (0..1) and three typed numbers (0..255), bound to
// one colour at a time.
class ColorRGBSlidersWidget : public engine::Component {
public:
    engine::Action<const engine::Color&> colorChanged;
    std::array<engine::Ref<engine::UIInput>, 3> inputRGB;
    engine::Ref<engine::UISprite> previewColor;
    std::array<engine::Ref<engine::UISlider>, 3> sliderRGB;

    // Drops the previous binding; the colour shows without a notification.
    void Init(engine::Action<const engine::Color&> callback, const engine::Color& color);
    void SetColorValues(const engine::Color& color);
    void MoveYPosition(float y);
    void ReInvoke() { ColorChanged(0.0f); }

    // A typed channel: a whole number (digits with an optional leading "-") clamped to
    // 0..255, numbers past the integer range included; nullopt for anything else.
    static std::optional<int> ReadChannel(std::string_view text);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ColorChanged(float);
    void InputFieldChanged();
    void ShowSwatch(const engine::Color& color);

    bool bound_ = false;
};

// A hair style or a head object in its list.
class HairButton : public SimpleSpriteButton {
public:
    engine::Ref<engine::UIDragScrollView> scrollDragView;

    HairButton* Upload(const std::string& atlas, const std::string& icon);
    void Disable();

    void VisitFields(engine::FieldVisitor& v) override;
};

class SpecialObjectButton : public HairButton {};

}  // namespace tharnvale
