/*
 * Stores a picture's name as a widget field and, on request, sets the widget's size from the pixel
 * size the engine's texture size system knows for that name.
 */
#include "engine/ui/ui_texture.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/ui/ui_texture_sizes.h"

namespace engine {

ENGINE_COMPONENT(UITexture);

void UITexture::VisitFields(FieldVisitor& v) {
    UIWidget::VisitFields(v);
    v("texture", texture_);
}

bool UITexture::MakePixelPerfect() {
    auto pixels = gameObject().engine().System<UITextureSizes>().Find(texture_);
    // Asked for on each call, so a size registered since the last one is picked up.
    if (!pixels) {
        Log::Warning("UITexture '" + gameObject().name() + "': no pixel size known for texture '" +
                     texture_ + "'");
        return false;
    }
    SetSize({static_cast<float>(pixels->width), static_cast<float>(pixels->height)});
    return true;
}

}  // namespace engine
