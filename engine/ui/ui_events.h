#pragma once
// Routes the pointer to widgets. At the start of every frame, after Input has taken what
// the back end fed, each touch and the left mouse button become events on the object whose
// collider the raycast finds (see ui_raycast.h):
//   down          OnPress(true) on the hit; that object also becomes the selected one
//   moving        OnDragStart once, then OnDrag(delta in pixels) on the pressed object
//   up            OnDragEnd if it dragged, OnPress(false) on the pressed object, and
//                 OnClick when the pointer is still over it and never travelled further
//                 than the click threshold from where it went down
//   mouse moving  OnHover(false) / OnHover(true) as the hovered object changes
// and Input::isPointerOverUI tells the game whether any pointer is over or dragging a
// widget. Receivers are the enabled components of the object that derive from
// UIEventReceiver.

#include <map>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

struct UIPointer {
    static constexpr int kMouse = -1;
    int id = kMouse;  // touch finger id, or kMouse
    Vector2 position;
    Vector2 pressPosition;
    Ref<SceneObject> pressed;  // the object that took the press, while it is down
    bool dragging = false;
    float travel = 0.0f;  // furthest distance from pressPosition, in pixels
};

class UIEvents : public EngineSystem {
public:
    explicit UIEvents(Engine& engine);
    int Priority() const override { return -900; }  // right after Input
    void FrameBegin() override;

    SceneObject* Raycast(const Vector2& screen) const;
    // The pointer whose event is being delivered; null outside a delivery.
    const UIPointer* currentPointer() const { return current_; }
    // A pointer that is down now, by id (a touch's finger id, or UIPointer::kMouse), between
    // deliveries too: a control that took a press follows its pointer with this. Null once
    // that pointer is up.
    const UIPointer* FindHeldPointer(int id) const;
    SceneObject* hoveredObject() const { return hovered_.get(); }
    SceneObject* selectedObject() const { return selected_.get(); }
    // Sends OnSelect(false) to the old selection and OnSelect(true) to the new one.
    void SetSelected(SceneObject* object);

    // Pixels a pointer may travel between down and up and still click.
    float mouseClickThreshold = 10.0f;
    float touchClickThreshold = 40.0f;

private:
    void RouteTouches();
    void RouteMouse();
    void UpdatePointerOverUI();
    void Press(UIPointer& pointer, const Vector2& at);
    void Move(UIPointer& pointer, const Vector2& to, const Vector2& delta);
    void Release(UIPointer& pointer, bool mayClick);

    Engine& engine_;
    std::map<int, UIPointer> touches_;
    UIPointer mouse_;
    bool mouseDown_ = false;
    bool mouseSeen_ = false;  // the mouse counts once it has moved or clicked
    Vector2 lastMouse_;
    Ref<SceneObject> hovered_;
    Ref<SceneObject> selected_;
    const UIPointer* current_ = nullptr;
};

}  // namespace engine
