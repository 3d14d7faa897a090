#pragma once
// Lets a widget inside a scroll view (a list button, an item slot) drag the view: presses
// and drags on this object go on to the view, bound explicitly or else the nearest one
// above. Disabling the component stops this widget from scrolling the view.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event_receiver.h"

namespace engine {

class UIScrollView;

class UIDragScrollView : public Component, public UIEventReceiver {
public:
    UIScrollView* scrollView() const;
    void SetScrollView(UIScrollView* view) { scrollView_ = view; }

    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;

    void VisitFields(FieldVisitor& v) override;

private:
    Ref<UIScrollView> scrollView_;
};

}  // namespace engine
