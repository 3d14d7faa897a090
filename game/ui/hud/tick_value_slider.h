#pragma once
// Stat bars: progress bars that follow one regenerating value of the player's character.
//
// The base bar keeps a target (the value's fraction of its maximum, as its change event
// reports it) and, once a frame after every update, moves toward it: a glide of five times
// the frame time per frame, or straight to it. The glide factor never passes 1, so a long
// frame lands on the target instead of beyond it.
//
// The trailing bar shows a second bar behind the first: after a loss it holds the old value
// for 0.5 s in its loss colour, waits 0.25 s more while the colour fades, then glides down
// to the new value. A gain makes it jump to the main bar and stops the waiting.
//
// The text bar writes "current / maximum" beside the bar; its maximum is the value's own
// unless SetMax names another.

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"

namespace tharnvale {

class BaseTickElement;

class TickValueSlider : public engine::UIProgressBar {
public:
    int indexTickElements = 0;  // 0 health, 1 mana, 2 stamina, 3 balance
    bool wantLerp = true;

    virtual void Subscribe();
    virtual void LUpdate();
    virtual void ReDraw(float f);
    virtual void UnSubscribe();
    // The widget's width; the bar stays centred on half of it.
    void ReSize(float width);

    float recievedValue() const { return recievedValue_; }
    bool subcribed() const { return subcribed_; }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnDestroy() override;
    BaseTickElement* Element() const;
    static float GlideFactor(float frameTime) { return engine::Mathf::Min(frameTime * 5.0f, 1.0f); }

    float lerpTime = 0.0f;
    float recievedValue_ = 1.0f;
    bool subcribed_ = false;
};

class TickValueSliderWithLerpSecondarySlider final : public TickValueSlider {
public:
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kSecondHoldSeconds = 0.25f;

    engine::Ref<engine::UIProgressBar> lerpSlider;
    engine::Color timeOutedColorA{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Color timeOutedColorB{0.0f, 0.0f, 0.0f, 0.0f};

    void LUpdate() override;
    void ReDraw(float f) override;

    float timeOut() const { return timeOut_; }
    float secondaryTimeOut() const { return secondaryTimeOut_; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    float timeOut_ = 0.0f;
    float secondaryTimeOut_ = 0.0f;
};

class TickValueSliderWithMaxMinText final : public TickValueSlider {
public:
    engine::Ref<engine::UILabel> LabelValue;
    int TrackCharacteristicIndex = 0;

    void Subscribe() override;
    void ReDraw(float f) override;
    // 0 shows the value's own maximum.
    void SetMax(int newMax) { max = newMax; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    int max = 0;
};

}  // namespace tharnvale
