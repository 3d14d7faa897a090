/*
 * Converts between screen pixels, UI units centred on the screen, and world space. The conversions
 * derive from the current screen size and pixelScale on each call, so a resize needs no update
 * step.
 */
#include "engine/ui/ui_root.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/ui/ui_events.h"

namespace engine {

ENGINE_COMPONENT(UIRoot);

void UIRoot::VisitFields(FieldVisitor& v) {
    v("referenceSize", referenceSize);
    v("fitWidth", fitWidth);
    v("fitHeight", fitHeight);
}

void UIRoot::Awake() {
    // A tree nobody can press is never what a root is made for.
    gameObject().engine().System<UIEvents>();
}

Vector2 UIRoot::screenSize() const {
    const PlatformState& p = gameObject().engine().platform();
    return {static_cast<float>(p.width), static_cast<float>(p.height)};
}

// For a 1280 by 720 reference on a 1920 by 1200 screen the ratios are 1.5 and about 1.67. Fitting
// both takes 1.5, so the whole reference area fits and activeSize is 1280 by 800.
float UIRoot::pixelScale() const {
    const Vector2 screen = screenSize();
    if (referenceSize.x <= 0.0f || referenceSize.y <= 0.0f) return 1.0f;
    const float byWidth = screen.x / referenceSize.x;
    const float byHeight = screen.y / referenceSize.y;
    float scale = 1.0f;
    if (fitWidth && fitHeight)
        scale = Mathf::Min(byWidth, byHeight);
    else if (fitWidth)
        scale = byWidth;
    else if (fitHeight)
        scale = byHeight;
    // A screen side of 0 would give scale 0, and the callers divide by it.
    return scale > 0.0f ? scale : 1.0f;
}

Vector2 UIRoot::activeSize() const {
    return screenSize() / pixelScale();
}

// Moves the origin to the screen's centre before scaling; at scale 1.5, (1920, 1200) on that
// screen becomes (640, 400). UIToScreen undoes the steps in reverse order.
Vector2 UIRoot::ScreenToUI(const Vector2& screen) const {
    return (screen - screenSize() * 0.5f) / pixelScale();
}

Vector2 UIRoot::UIToScreen(const Vector2& ui) const {
    return ui * pixelScale() + screenSize() * 0.5f;
}

Vector3 UIRoot::UIToWorld(const Vector2& ui) const {
    return transform().TransformPoint(Vector3(ui));
}

Vector2 UIRoot::WorldToUI(const Vector3& world) const {
    return transform().InverseTransformPoint(world).ToVector2();
}

}  // namespace engine
