#pragma once
// A value from 0 to 1 shown by a foreground widget: a foreground sprite's fill amount
// follows the value, and the bar's colour is the foreground's colour. Setting the value
// clamps it; onChange hears every change that is set with notify.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_callbacks.h"

namespace engine {

class UIWidget;

class UIProgressBar : public Component, public UICallbackFields {
public:
    Event<float> onChange;

    float value() const { return value_; }
    // Clamped to 0..1; onChange runs only with notify and only when the value changed.
    void Set(float value, bool notify = false);
    void SetValue(float value) { Set(value, true); }

    UIWidget* foreground() const { return foreground_.get(); }
    void SetForeground(UIWidget* widget);
    Color foregroundColor() const;
    void SetForegroundColor(const Color& color);

    void VisitFields(FieldVisitor& v) override;
    void VisitCallbackFields(const Visit& visit) override;

protected:
    void Awake() override { ShowValue(); }
    // Brings what shows the value up to date.
    virtual void ShowValue();

private:
    float value_ = 1.0f;
    Ref<UIWidget> foreground_;
    std::vector<std::string> onChangeNames_;
};

}  // namespace engine
