/*
 * Gives touch controls a shared press and release cycle with a timed animation for each, and
 * builds a button with callbacks on it. OnPress picks the hook, the hook arms one animation and
 * disarms the other, and Execute advances the armed one until its time runs out. Overrides of
 * these hooks must call the base version, which does the arming and the countdown.
 */
#include "game/camera_input/controls/touch_element.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace tharnvale {

void TouchElement::OnPress(bool pressed) {
    // While ignore is set, the press state is dropped and neither hook runs, so no animation or
    // callback starts.
    if (ignore) {
        pressed_ = false;
        return;
    }
    pressed_ = pressed;
    if (pressed)
        PressStarted();
    else
        PressRealise();
}

void TouchElement::SetAlpha(float alpha) {
    // The lookup is cached, and repeated on later calls for as long as no widget is found.
    if (!widget_) widget_ = GetComponent<engine::UIWidget>();
    if (engine::UIWidget* w = widget_.get()) w->SetAlpha(alpha);
}

void TouchElement::Execute() {
    if (playAnimRealise) PlayAnimationRealise();
    if (playAnimStarted) PlayAnimationStarted();
}

void TouchElement::PressStarted() {
    playAnimStarted = true;
    playAnimRealise = false;
    animTime = animationStartedTime;
}

void TouchElement::PressRealise() {
    playAnimRealise = true;
    playAnimStarted = false;
    animTime = animationRealiseTime;
}

void TouchElement::PlayAnimationRealise() {
    AnimationStep(animationRealiseSpeed);
}

void TouchElement::PlayAnimationStarted() {
    AnimationStep(animationStartedSpeed);
}

// speedDelta is the fraction of the remaining way that a blend covers in one step, so colours ease
// towards their target. With a step of 0.02, speed 10 and time 0.05, the fraction is 0.2 and the
// third step ends the animation (0.03, 0.01, -0.01).
void TouchElement::AnimationStep(float speed) {
    const float step = engine::Time::fixedDeltaTime();
    speedDelta = step * speed;
    animTime -= step;
    if (animTime <= 0.0f) playAnimRealise = playAnimStarted = false;
}

void TouchElement::VisitFields(engine::FieldVisitor& v) {
    v("animationRealiseSpeed", animationRealiseSpeed);
    v("animationStartedSpeed", animationStartedSpeed);
    v("animationRealiseTime", animationRealiseTime);
    v("animationStartedTime", animationStartedTime);
    v("ignore", ignore);
}

void ActionButton::PressStarted() {
    // The callback runs first, before the button is scaled or its animation armed.
    if (Pressed) Pressed();
    SetScale(1.1f);
    TouchElement::PressStarted();
}

void ActionButton::PressRealise() {
    if (Realised) Realised();
    SetScale(1.0f);
    TouchElement::PressRealise();
}

void ActionButton::PlayAnimationStarted() {
    if (engine::UISprite* s = buttonSprite.get())
        s->SetColor(engine::Color::Lerp(s->color(), StartedColor, speedDelta));
    TouchElement::PlayAnimationStarted();
}

void ActionButton::PlayAnimationRealise() {
    if (engine::UISprite* s = buttonSprite.get())
        s->SetColor(engine::Color::Lerp(s->color(), RealisedColor, speedDelta));
    TouchElement::PlayAnimationRealise();
}

void ActionButton::SetScale(float scale) {
    if (engine::SceneObject* o = buttonTransform.get())
        o->transform().SetLocalScale(engine::Vector3(scale, scale, scale));
}

void ActionButton::VisitFields(engine::FieldVisitor& v) {
    TouchElement::VisitFields(v);
    v("buttonSprite", buttonSprite);
    v("buttonTransform", buttonTransform);
    v("RealisedColor", RealisedColor);
    v("StartedColor", StartedColor);
}

ENGINE_COMPONENT(ActionButton);

}  // namespace tharnvale
