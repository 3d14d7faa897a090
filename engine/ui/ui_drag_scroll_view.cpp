/*
 * Passes presses and drags from its own object to a scroll view, which does the scrolling. The
 * view is looked up on each event, so a changed binding or parent takes effect at once, and a
 * missing or disabled view gets nothing.
 */
#include "engine/ui/ui_drag_scroll_view.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_scroll_view.h"

namespace engine {

ENGINE_COMPONENT(UIDragScrollView);

void UIDragScrollView::VisitFields(FieldVisitor& v) {
    v("scrollView", scrollView_);
}

UIScrollView* UIDragScrollView::scrollView() const {
    if (UIScrollView* v = scrollView_.get()) return v;
    return GetComponentInParent<UIScrollView>();
}

void UIDragScrollView::OnPress(bool pressed) {
    if (UIScrollView* v = scrollView(); v && v->isActiveAndEnabled()) v->Press(pressed);
}

void UIDragScrollView::OnDrag(Vector2 delta) {
    if (UIScrollView* v = scrollView(); v && v->isActiveAndEnabled()) v->Drag(delta);
}

}  // namespace engine
