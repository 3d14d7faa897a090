/*
 * Turns each frame's touches and mouse state into events on the widgets they hit. Touches and the
 * mouse are routed separately but share Press, Move and Release, which keep a UIPointer per finger
 * and one for the mouse. The widget hit at press time stays the pointer's target until release,
 * wherever the pointer goes. Only after routing is Input told whether a pointer is over the UI, so
 * that answer reflects what the handlers have just changed.
 */
#include "engine/ui/ui_events.h"

#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_script.h"
#include "engine/ui/ui_templates.h"
#include "engine/ui/ui_texture_sizes.h"

namespace engine {
namespace {

// Receivers are gathered before any is called: a handler may disable or destroy the others.
template <class Call>
void Send(SceneObject* target, Call&& call) {
    if (!target || target->destroyed()) return;
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components())
        if (c->isActiveAndEnabled() && dynamic_cast<UIEventReceiver*>(c.get()))
            receivers.emplace_back(c.get());
    for (const Ref<Component>& r : receivers) {
        Component* c = r.get();
        // Checked again because an earlier receiver in this loop may have destroyed or disabled
        // this one.
        if (c && c->isActiveAndEnabled()) call(*dynamic_cast<UIEventReceiver*>(c));
    }
}

// Names the pointer being handled for as long as its handlers run. The destructor puts back the
// earlier value, not null, so a nested scope leaves the outer one intact.
class CurrentPointer {
public:
    CurrentPointer(const UIPointer*& slot, const UIPointer& p) : slot_(slot), saved_(slot) {
        slot_ = &p;
    }
    ~CurrentPointer() { slot_ = saved_; }
    CurrentPointer(const CurrentPointer&) = delete;
    CurrentPointer& operator=(const CurrentPointer&) = delete;

private:
    const UIPointer*& slot_;
    const UIPointer* saved_;
};

}  // namespace

UIEvents::UIEvents(Engine& engine) : engine_(engine) {
    // The UI's other systems exist from here on, so none is first made while a frame is
    // walking the list of systems.
    engine.System<Input>();
    engine.System<UITemplates>();
    engine.System<UITextureSizes>();
    engine.System<UIScriptCommands>();
}

SceneObject* UIEvents::Raycast(const Vector2& screen) const {
    return UIRaycast(engine_, screen);
}

// During release handlers the mouse already counts as not held, while a finger is still found,
// since its entry is erased only afterwards.
const UIPointer* UIEvents::FindHeldPointer(int id) const {
    if (id == UIPointer::kMouse) return mouseDown_ ? &mouse_ : nullptr;
    auto it = touches_.find(id);
    return it == touches_.end() ? nullptr : &it->second;
}

void UIEvents::FrameBegin() {
    RouteTouches();
    RouteMouse();
    UpdatePointerOverUI();
}

void UIEvents::RouteTouches() {
    // A copy, so the loop does not depend on Input's own list while handlers run.
    const std::vector<Touch> touches = engine_.System<Input>().touches();
    for (const Touch& t : touches) {
        auto it = touches_.find(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began: {
                // A finger that begins again without having ended gets its old press closed first,
                // without a click.
                if (it != touches_.end()) Release(it->second, false);
                UIPointer& p = touches_[t.fingerId];
                p = UIPointer{};
                p.id = t.fingerId;
                Press(p, t.position);
                break;
            }
            case TouchPhase::Moved:
                if (it != touches_.end()) Move(it->second, t.position, t.deltaPosition);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (it == touches_.end()) break;
                // The last stretch may come only with the end event. Down at x 10 and ended at x
                // 90 with no move between must count as 80 pixels of travel, or it could pass for
                // a click.
                if (t.position != it->second.position)
                    Move(it->second, t.position, t.position - it->second.position);
                // A cancelled touch still sends the release, so no widget stays pressed, but it
                // can't click.
                Release(it->second, t.phase == TouchPhase::Ended);
                touches_.erase(t.fingerId);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

void UIEvents::RouteMouse() {
    Input& input = engine_.System<Input>();
    const Vector2 pos = input.mousePosition();
    const bool moved = pos != lastMouse_;
    const bool down = input.GetMouseButtonDown(0);
    const bool up = input.GetMouseButtonUp(0);
    if (moved || down) mouseSeen_ = true;
    // Down is handled before up, so a press and release within one frame still gives a full click.
    // On the frame of the press the movement that led there is not sent as a drag.
    if (down) {
        mouseDown_ = true;
        mouse_ = UIPointer{};
        Press(mouse_, pos);
    } else if (moved && mouseDown_) {
        Move(mouse_, pos, pos - lastMouse_);
    }
    if (up && mouseDown_) {
        mouseDown_ = false;
        mouse_.position = pos;
        Release(mouse_, true);
    }
    lastMouse_ = pos;

    // Hover stays frozen while the button is held. Otherwise it is tested each frame, even for a
    // still mouse, so a widget appearing under the cursor gets its hover event.
    if (!mouseSeen_ || mouseDown_) return;
    SceneObject* over = Raycast(pos);
    if (over == hovered_.get()) return;
    Ref<SceneObject> old = hovered_;
    // Stored before the events go out, so handlers run with the new state in place.
    hovered_ = over;
    Send(old.get(), [](UIEventReceiver& r) { r.OnHover(false); });
    Send(hovered_.get(), [](UIEventReceiver& r) { r.OnHover(true); });
}

void UIEvents::UpdatePointerOverUI() {
    bool over = false;
    for (const Touch& t : engine_.System<Input>().touches())
        over = over || Raycast(t.position) != nullptr;
    // A held press counts as over the UI even after the pointer has been dragged off its widget.
    for (const auto& [id, p] : touches_) over = over || p.pressed;
    if (mouseSeen_)
        over = over || mouse_.pressed || Raycast(engine_.System<Input>().mousePosition());
    engine_.System<Input>().SetPointerOverUI(over);
}

void UIEvents::SetSelected(SceneObject* object) {
    if (object == selected_.get()) return;
    Ref<SceneObject> old = selected_;
    selected_ = object;
    Send(old.get(), [](UIEventReceiver& r) { r.OnSelect(false); });
    Send(selected_.get(), [](UIEventReceiver& r) { r.OnSelect(true); });
}

void UIEvents::Press(UIPointer& p, const Vector2& at) {
    CurrentPointer scope(current_, p);
    p.position = p.pressPosition = at;
    p.pressed = Raycast(at);
    // Selection moves before OnPress is sent, and a press on empty space clears it.
    SetSelected(p.pressed.get());
    Send(p.pressed.get(), [](UIEventReceiver& r) { r.OnPress(true); });
}

void UIEvents::Move(UIPointer& p, const Vector2& to, const Vector2& delta) {
    CurrentPointer scope(current_, p);
    p.position = to;
    if (!p.pressed) return;
    // The farthest distance is kept, not the present one: going 50 pixels out and back leaves 50,
    // so a drag that returns to its start is not taken for a click unless the threshold allows it.
    p.travel = Mathf::Max(p.travel, Vector2::Distance(to, p.pressPosition));
    if (delta == Vector2::zero()) return;
    // OnDragStart waits for the first real movement, so a plain tap sends no drag events.
    if (!p.dragging) {
        p.dragging = true;
        Send(p.pressed.get(), [](UIEventReceiver& r) { r.OnDragStart(); });
    }
    Send(p.pressed.get(), [&](UIEventReceiver& r) { r.OnDrag(delta); });
}

void UIEvents::Release(UIPointer& p, bool mayClick) {
    CurrentPointer scope(current_, p);
    SceneObject* target = p.pressed.get();
    if (!target) return;
    const float threshold = p.id == UIPointer::kMouse ? mouseClickThreshold : touchClickThreshold;
    // Decided before the release handlers run: they often hide the very widget.
    const bool click = mayClick && p.travel <= threshold && Raycast(p.position) == target;
    // Each Send below asks this reference again, so an object destroyed by one handler is not sent
    // the next event.
    const Ref<SceneObject> pressed = p.pressed;
    if (p.dragging) Send(pressed.get(), [](UIEventReceiver& r) { r.OnDragEnd(); });
    Send(pressed.get(), [](UIEventReceiver& r) { r.OnPress(false); });
    if (click) Send(pressed.get(), [](UIEventReceiver& r) { r.OnClick(); });
    // Cleared last, so the current pointer still names its widget while the release handlers run.
    p.pressed.reset();
    p.dragging = false;
}

}  // namespace engine
