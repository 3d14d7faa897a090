/*
 * Turns a pointer position into a bar value and places the thumb from that value. OnPress and
 * OnDrag both go through SetFromPointer, which reads the current pointer from UIEvents and asks
 * ValueAt where it lies along the track; ShowValue does the reverse and puts the thumb at the
 * value's point.
 */
#include "engine/ui/ui_slider.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace engine {

ENGINE_COMPONENT(UISlider);

void UISlider::VisitFields(FieldVisitor& v) {
    UIProgressBar::VisitFields(v);
    v("vertical", vertical_);
    v("thumb", thumb_);
    v("onDragFinished", onDragFinishedNames_);
}

void UISlider::VisitCallbackFields(const Visit& visit) {
    UIProgressBar::VisitCallbackFields(visit);
    visit("onDragFinished", onDragFinishedNames_,
          [this](const Action<>& a) { onDragFinished.Subscribe(a); });
}

// Can return null when there is no foreground either, so callers test it.
UIWidget* UISlider::track() const {
    if (UIWidget* own = GetComponent<UIWidget>()) return own;
    return foreground();
}

std::optional<float> UISlider::ValueAt(const Vector2& screen) const {
    const UIWidget* t = track();
    const UIRoot* root = t ? t->root() : nullptr;
    if (!root) return std::nullopt;
    const Vector2 local =
        t->transform().InverseTransformPoint(root->ScreenToWorld(screen)).ToVector2();
    const UIRect r = t->localRect();
    const float along =
        vertical_ ? (local.y - r.min.y) / r.height() : (local.x - r.min.x) / r.width();
    // A NaN is unequal to itself. A track without size gives 0 / 0 here, and that case reads as 0.
    return along == along ? Mathf::Clamp01(along) : 0.0f;
}

void UISlider::SetFromPointer() {
    const UIPointer* p = gameObject().engine().System<UIEvents>().currentPointer();
    if (!p) return;
    if (auto v = ValueAt(p->position)) SetValue(*v);
}

void UISlider::OnPress(bool pressed) {
    SetFromPointer();
    // Raised after the value has been set, so listeners see the final one.
    if (!pressed) onDragFinished.Raise();
}

void UISlider::OnDrag(Vector2) {
    SetFromPointer();
}

void UISlider::ShowValue() {
    UIProgressBar::ShowValue();
    SceneObject* thumb = thumb_.get();
    const UIWidget* t = track();
    if (!thumb || !t) return;
    const UIRect r = t->localRect();
    const Vector2 at = vertical_ ? Vector2(r.center().x, r.min.y + r.height() * value())
                                 : Vector2(r.min.x + r.width() * value(), r.center().y);
    // Keeps the thumb's own world z, so following the track does not change its depth.
    const float z = thumb->transform().position().z;
    Vector3 world = t->transform().TransformPoint(Vector3(at));
    world.z = z;
    thumb->transform().SetPosition(world);
}

}  // namespace engine
