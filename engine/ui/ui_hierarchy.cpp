/*
 * Works out what an object inherits by walking its transform chain from the object itself up to
 * the top. Nothing is cached, so a call reflects the current state and costs one step per level.
 */
#include "engine/ui/ui_hierarchy.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_widget.h"

namespace engine {

float CascadedAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    // An object with both a widget and a panel contributes both factors: 0.5 on each gives 0.25.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const SceneObject& o = t->gameObject();
        if (const UIWidget* w = o.GetComponent<UIWidget>()) alpha *= w->alpha();
        if (const UIPanel* p = o.GetComponent<UIPanel>()) alpha *= p->alpha();
    }
    return alpha;
}

UIPanel* NearestPanel(const SceneObject& object) {
    return object.GetComponentInParent<UIPanel>();
}

bool PanelsEnabled(const SceneObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (const UIPanel* p : t->gameObject().GetComponents<UIPanel>())
            if (!p->enabled()) return false;
    return true;
}

// The point stays in world space during the walk because ClipContains converts it into each
// panel's own plane.
bool InsidePanelClips(const SceneObject& object, const Vector3& world) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (const UIPanel* p : t->gameObject().GetComponents<UIPanel>())
            if (!p->ClipContains(world)) return false;
    return true;
}

}  // namespace engine
