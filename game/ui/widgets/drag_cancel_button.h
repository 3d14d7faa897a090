#pragma once
// A labelled button that a drag cancels, so that lists of buttons can be scrolled without
// pressing them: one drag event between press and release whose squared length is above
// the button's threshold makes the release do nothing. Drags are judged one event at a
// time, so a slow drag never cancels.
//
// CantPress also paints the label: white for the marked (unpressable) button, grey for the
// others, so that a tab strip shows which tab is current.

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_label.h"
#include "game/ui/widgets/simple_button.h"

namespace tharnvale {

// Squared drag lengths above which a drag cancels a press.
inline constexpr float kTextButtonDragCancel = 80.0f;
inline constexpr float kLobbyButtonDragCancel = 45.0f;
inline constexpr float kCreationButtonDragCancel = 10.0f;
inline constexpr float kPromptDragCancel = 6.0f;

template <class T>
class DragCancelButton : public SimpleButton<T> {
public:
    engine::Color activedColor = engine::Color::white();
    engine::Color deActivedColor{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Ref<engine::UILabel> uILabel;

    virtual float DragCancelThreshold() const = 0;

    void CantPress(bool cant) override {
        SimpleButton<T>::CantPress(cant);
        if (engine::UILabel* label = uILabel.get()) {
            const float alpha = label->alpha();
            engine::Color color = cant ? activedColor : deActivedColor;
            color.a = alpha;
            label->SetColor(color);
        }
    }

    void OnPress(bool pressed) override {
        if (pressed) {
            nondragable = true;
            return;
        }
        if (nondragable) this->Release();
    }
    void OnDrag(engine::Vector2 delta) override {
        if (delta.sqrMagnitude() > DragCancelThreshold()) nondragable = false;
    }

    void VisitFields(engine::FieldVisitor& v) override {
        SimpleButton<T>::VisitFields(v);
        v("activedColor", activedColor);
        v("deActivedColor", deActivedColor);
        v("uILabel", uILabel);
    }

protected:
    bool nondragable = false;
};

}  // namespace tharnvale
