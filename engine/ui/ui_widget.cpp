/*
 * Works out where a widget lies and whether it shows. Corners, centre and hit test all start from
 * localRect, which uses size(), so a full-screen widget follows its root in each of them. Results
 * are computed on every call, with nothing cached to refresh.
 */
#include "engine/ui/ui_widget.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_hierarchy.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"

namespace engine {

ENGINE_COMPONENT(UIWidget);

void UIWidget::VisitFields(FieldVisitor& v) {
    v("size", size_);
    v("pivot", pivot_);
    v("depth", depth_);
    v("color", color_);
    // Shares storage with the colour's alpha and comes after it, so this value wins when both are
    // read.
    v("alpha", color_.a);
    v("fullScreen", fullScreen_);
    // Reading bypasses the setters, so their limits are applied again here.
    if (v.reading()) {
        size_ = Vector2::Max(size_, Vector2::zero());
        color_.a = Mathf::Clamp01(color_.a);
    }
}

Vector2 UIWidget::size() const {
    if (fullScreen_)
        if (const UIRoot* r = root()) return r->activeSize();
    // Also the answer for a full-screen widget with no root above it.
    return size_;
}

float UIWidget::finalAlpha() const {
    return CascadedAlpha(gameObject());
}

bool UIWidget::isVisible() const {
    return isActiveAndEnabled() && PanelsEnabled(gameObject()) && finalAlpha() > kVisibleAlpha;
}

std::array<Vector3, 4> UIWidget::worldCorners() const {
    const UIRect r = localRect();
    const Transform& t = transform();
    return {t.TransformPoint({r.min.x, r.min.y, 0.0f}), t.TransformPoint({r.min.x, r.max.y, 0.0f}),
            t.TransformPoint({r.max.x, r.max.y, 0.0f}), t.TransformPoint({r.max.x, r.min.y, 0.0f})};
}

Vector3 UIWidget::worldCenter() const {
    return transform().TransformPoint(Vector3(localRect().center()));
}

bool UIWidget::ContainsWorldPoint(const Vector3& world) const {
    // Dropping the local z means a point in front of or behind the widget still counts.
    return localRect().Contains(transform().InverseTransformPoint(world).ToVector2());
}

UIRoot* UIWidget::root() const {
    return gameObject().GetComponentInParent<UIRoot>();
}

UIPanel* UIWidget::panel() const {
    return NearestPanel(gameObject());
}

}  // namespace engine
