/*
 * Converts points by passing them to the nearest UIRoot above, looked up afresh on each call. With
 * no root, both conversions log a warning and return the point unchanged, so a caller gets
 * coordinates of the wrong space rather than a failure.
 */
#include "engine/ui/ui_camera.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_root.h"

namespace engine {

ENGINE_COMPONENT(UICamera);

UIRoot* UICamera::root() const {
    return GetComponentInParent<UIRoot>();
}

Vector3 UICamera::WorldToScreenPoint(const Vector3& world) const {
    const UIRoot* r = root();
    if (!r) {
        Log::Warning("UICamera '" + gameObject().name() + "' has no UIRoot above it");
        return world;
    }
    return Vector3(r->WorldToScreen(world));
}

Vector3 UICamera::ScreenToWorldPoint(const Vector3& screen) const {
    const UIRoot* r = root();
    if (!r) {
        Log::Warning("UICamera '" + gameObject().name() + "' has no UIRoot above it");
        return screen;
    }
    return r->ScreenToWorld(screen.ToVector2());
}

}  // namespace engine
