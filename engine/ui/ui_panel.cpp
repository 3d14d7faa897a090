/*
 * Loads a panel's settings and answers for its inherited alpha and its clip rectangle, which
 * callers combine with those of the panels above.
 */
#include "engine/ui/ui_panel.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_hierarchy.h"

namespace engine {

ENGINE_COMPONENT(UIPanel);

void UIPanel::VisitFields(FieldVisitor& v) {
    v("alpha", alpha_);
    v("depth", depth_);
    v("clipping", clipping_);
    v("clipCenter", clipCenter_);
    v("clipSize", clipSize_);
    if (v.reading()) alpha_ = Mathf::Clamp01(alpha_);
}

float UIPanel::finalAlpha() const {
    return CascadedAlpha(gameObject());
}

bool UIPanel::ClipContains(const Vector3& world) const {
    if (!clipping_) return true;
    // Drops the local z, so only the position within the panel's plane counts; a 100 by 100
    // rectangle centred on 0 admits -50 to 50, edges included.
    return clipRect().Contains(transform().InverseTransformPoint(world).ToVector2());
}

}  // namespace engine
