#pragma once
// An on/off switch. A click flips it; toggles that share a non-zero `group` under the same
// root act as radio buttons: turning one on turns the others off, and clicking the one that
// is on leaves it on unless `optionCanBeNone`. The checkmark widget shows when it is on.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/ui_callbacks.h"
#include "engine/ui/ui_event_receiver.h"

namespace engine {

class UIWidget;

class UIToggle : public Component, public UIEventReceiver, public UICallbackFields {
public:
    Event<bool> onChange;

    bool value() const { return value_; }
    void Set(bool value, bool notify = true);
    int group() const { return group_; }
    void SetGroup(int group) { group_ = group; }
    bool optionCanBeNone = false;

    void OnClick() override;

    void VisitFields(FieldVisitor& v) override;
    void VisitCallbackFields(const Visit& visit) override;

protected:
    void Awake() override { ShowValue(); }

private:
    void ShowValue();

    bool value_ = false;
    int group_ = 0;
    Ref<UIWidget> checkmark_;
    std::vector<std::string> onChangeNames_;
};

}  // namespace engine
