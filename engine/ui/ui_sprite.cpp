/*
 * Reads and writes a sprite's own fields after those of its widget base.
 */
#include "engine/ui/ui_sprite.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace engine {

ENGINE_COMPONENT(UISprite);

void UISprite::VisitFields(FieldVisitor& v) {
    UIWidget::VisitFields(v);
    v("atlas", atlas_);
    v("spriteName", spriteName_);
    v("fillAmount", fillAmount_);
    // Reading fills the member directly, past the setter that clamps.
    if (v.reading()) fillAmount_ = Mathf::Clamp01(fillAmount_);
}

}  // namespace engine
