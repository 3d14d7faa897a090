#pragma once
// Base of the on-screen controls: a widget that hears presses from the UI's pointer events
// and plays a short press or release animation, one step per physics step, which the HUD
// drives by calling Execute. An `ignore`d control (a disabled button) keeps only its
// pressed flag.
//
// ActionButton: raises Pressed and Realised, grows to 1.1 while held and blends its sprite
// towards the press or release colour.

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_widget.h"

namespace tharnvale {

class TouchElement : public engine::Component, public engine::UIEventReceiver {
public:
    float animationRealiseSpeed = 20.0f;
    float animationStartedSpeed = 20.0f;
    float animationRealiseTime = 0.25f;
    float animationStartedTime = 0.25f;
    bool ignore = false;

    engine::Action<> Pressed;
    engine::Action<> Realised;

    void OnPress(bool pressed) override;
    void SetAlpha(float alpha);
    // One animation step.
    virtual void Execute();

    bool pressed() const { return pressed_; }
    bool animating() const { return playAnimRealise || playAnimStarted; }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void PressRealise();
    virtual void PressStarted();
    virtual void PlayAnimationRealise();
    virtual void PlayAnimationStarted();

    float animTime = 0.0f;
    bool playAnimRealise = false;
    bool playAnimStarted = false;
    bool pressed_ = false;
    float speedDelta = 0.0f;

private:
    void AnimationStep(float speed);
    engine::Ref<engine::UIWidget> widget_;
};

class ActionButton final : public TouchElement {
public:
    engine::Ref<engine::UISprite> buttonSprite;
    engine::Ref<engine::SceneObject> buttonTransform;
    engine::Color RealisedColor = engine::Color::white();
    engine::Color StartedColor = engine::Color::white();

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void PressStarted() override;
    void PressRealise() override;
    void PlayAnimationStarted() override;
    void PlayAnimationRealise() override;

private:
    void SetScale(float scale);
};

}  // namespace tharnvale
