/*
 * Answers the questions a hit test asks of an object: where its area is, how deep it lies and
 * whether it takes hits now. A widget on the same object decides all three; the collider's own
 * fields and the objects below fill in otherwise.
 */
#include "engine/ui/ui_collider.h"

#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_hierarchy.h"
#include "engine/ui/ui_widget.h"

namespace engine {

ENGINE_COMPONENT(UICollider);

void UICollider::VisitFields(FieldVisitor& v) {
    v("size", size_);
    v("center", center_);
}

UIRect UICollider::localRect() const {
    if (const UIWidget* w = GetComponent<UIWidget>()) return w->localRect();
    return UIRect::FromPivot(size_, {0.5f, 0.5f}).Offset(center_);
}

bool UICollider::ContainsWorldPoint(const Vector3& world) const {
    // The point is brought into local space, so the rectangle test holds for moved, turned or
    // scaled objects.
    return localRect().Contains(transform().InverseTransformPoint(world).ToVector2());
}

int UICollider::depth() const {
    if (const UIWidget* w = GetComponent<UIWidget>()) return w->depth();
    // Starting from the lowest int lets negative depths count: -5 and -3 give -3, where a start at
    // 0 would give 0.
    int best = std::numeric_limits<int>::min();
    for (const UIWidget* w : gameObject().GetComponentsInChildren<UIWidget>())
        best = std::max(best, w->depth());
    return best == std::numeric_limits<int>::min() ? 0 : best;
}

bool UICollider::takesHits() const {
    if (!isActiveAndEnabled() || !PanelsEnabled(gameObject())) return false;
    if (const UIWidget* w = GetComponent<UIWidget>()) return w->isVisible();
    return CascadedAlpha(gameObject()) > kVisibleAlpha;
}

}  // namespace engine
