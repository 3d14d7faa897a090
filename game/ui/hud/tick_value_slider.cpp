/*
 * Shows one tick element's fraction in two stages: ReDraw only stores the reported fraction as the
 * target, and LUpdate, meant to run once a frame, brings the displayed value to it. Subscribe
 * attaches ReDraw to the element's change event, and UnSubscribe or destruction detaches it. The
 * trailing and text bars extend these steps and still call the base versions, which keep the
 * shared recievedValue_ and lerpTime up to date.
 */
#include "game/ui/hud/tick_value_slider.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/hud/player_stats_link.h"

namespace tharnvale {

using engine::Mathf;

// Looks the element up on each call instead of keeping a pointer; callers treat null as nothing to
// follow.
BaseTickElement* TickValueSlider::Element() const {
    return PlayerStatsLink::TickElement(indexTickElements);
}

void TickValueSlider::Subscribe() {
    subcribed_ = true;
    BaseTickElement* element = Element();
    // A virtual call, so a derived bar's ReDraw runs too. The target is full until the first
    // change event arrives.
    ReDraw(1.0f);
    if (element) element->Changed.Subscribe(engine::Bind(this, &TickValueSlider::ReDraw));
}

void TickValueSlider::UnSubscribe() {
    if (!subcribed_) return;
    if (BaseTickElement* element = Element())
        element->Changed.Unsubscribe(engine::Bind(this, &TickValueSlider::ReDraw));
}

void TickValueSlider::OnDestroy() {
    UnSubscribe();
}

void TickValueSlider::ReDraw(float f) {
    recievedValue_ = f;
}

void TickValueSlider::LUpdate() {
    lerpTime = engine::Time::deltaTime();
    // A 0.02 s frame gives a factor of 0.1, so a bar at 1.0 with target 0.5 moves to 0.95. From
    // 0.2 s upward the factor is 1 and the bar lands on the target.
    Set(wantLerp ? Mathf::LerpUnclamped(value(), recievedValue_, GlideFactor(lerpTime))
                 : recievedValue_);
}

void TickValueSlider::ReSize(float width) {
    engine::UIWidget* widget = gameObject().GetComponent<engine::UIWidget>();
    if (!widget) return;
    widget->SetSize({width, widget->height()});
    engine::Vector3 at = transform().localPosition();
    at.x = width / 2.0f;
    transform().SetLocalPosition(at);
}

void TickValueSlider::VisitFields(engine::FieldVisitor& v) {
    UIProgressBar::VisitFields(v);
    v("indexTickElements", indexTickElements);
    v("wantLerp", wantLerp);
}

// Trailing bar.

void TickValueSliderWithLerpSecondarySlider::ReDraw(float f) {
    engine::UIProgressBar* trailing = lerpSlider.get();
    // Compares with the previous target, so this must run before the base ReDraw overwrites it. An
    // unchanged value takes the else branch and also ends the hold.
    if (f < recievedValue_) {
        if (trailing) trailing->SetForegroundColor(timeOutedColorA);
        timeOut_ = kHoldSeconds;
        secondaryTimeOut_ = kSecondHoldSeconds;
    } else {
        timeOut_ = 0.0f;
        if (trailing) trailing->Set(value());
    }
    TickValueSlider::ReDraw(f);
}

void TickValueSliderWithLerpSecondarySlider::LUpdate() {
    // The base goes first because it refreshes lerpTime, which the timers and the glide below use.
    TickValueSlider::LUpdate();
    if (timeOut_ > 0.0f) {
        timeOut_ -= lerpTime;
        return;
    }
    engine::UIProgressBar* trailing = lerpSlider.get();
    if (!trailing) return;
    if (secondaryTimeOut_ > 0.0f)
        secondaryTimeOut_ -= lerpTime;
    else
        trailing->Set(
            Mathf::LerpUnclamped(trailing->value(), recievedValue_, GlideFactor(lerpTime)));
    trailing->SetForegroundColor(engine::Color::Lerp(trailing->foregroundColor(), timeOutedColorB,
                                                     Mathf::Min(lerpTime, 1.0f)));
}

void TickValueSliderWithLerpSecondarySlider::VisitFields(engine::FieldVisitor& v) {
    TickValueSlider::VisitFields(v);
    v("lerpSlider", lerpSlider);
    v("timeOutedColorA", timeOutedColorA);
    v("timeOutedColorB", timeOutedColorB);
}

// Text bar.

void TickValueSliderWithMaxMinText::Subscribe() {
    TickValueSlider::Subscribe();
    // Forgets a maximum given earlier, so SetMax has to be called after Subscribe. The ReDraw that
    // follows replaces the full target with the element's real fraction.
    max = 0;
    if (BaseTickElement* element = Element()) ReDraw(element->Percent());
}

// The text is read from the element, not from f: 30 of 100 shows "30 / 100", or "30 / 150" after
// SetMax(150). A new maximum appears at the next ReDraw, and the bar itself still follows f.
void TickValueSliderWithMaxMinText::ReDraw(float f) {
    if (engine::UILabel* label = LabelValue.get()) {
        if (BaseTickElement* element = Element())
            label->SetText(std::to_string(element->Current()) + " / " +
                           std::to_string(max > 0 ? max : element->Max()));
    }
    TickValueSlider::ReDraw(f);
}

void TickValueSliderWithMaxMinText::VisitFields(engine::FieldVisitor& v) {
    TickValueSlider::VisitFields(v);
    v("LabelValue", LabelValue);
    v("TrackCharacteristicIndex", TrackCharacteristicIndex);
}

ENGINE_COMPONENT(TickValueSlider);
ENGINE_COMPONENT(TickValueSliderWithLerpSecondarySlider);
ENGINE_COMPONENT(TickValueSliderWithMaxMinText);

}  // namespace tharnvale
