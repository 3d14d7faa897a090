#pragma once
// What a component on a hit widget hears from the pointer. Events go to every enabled
// component of the hit object that also derives from this interface.
//
//   class Knob : public Component, public UIEventReceiver {
//       void OnDrag(Vector2 delta) override { ... }
//   };

#include "engine/core/math.h"

namespace engine {

class UIEventReceiver {
public:
    virtual ~UIEventReceiver() = default;

    // True when a pointer goes down on the widget, false when it comes up again (wherever
    // it is by then).
    virtual void OnPress(bool) {}
    // The pointer went down and up on this widget without travelling far.
    virtual void OnClick() {}
    // Movement of a pointer that went down on this widget, in screen pixels per event.
    virtual void OnDragStart() {}
    virtual void OnDrag(Vector2) {}
    virtual void OnDragEnd() {}
    // The mouse moved onto (true) or off (false) the widget.
    virtual void OnHover(bool) {}
    // The widget became (true) or stopped being (false) the one the last press chose.
    virtual void OnSelect(bool) {}
};

}  // namespace engine
