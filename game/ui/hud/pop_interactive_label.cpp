/*
 * Keeps a prompt over a fixed world point and turns a tap on it into a callback. Set supplies the
 * point, picture, text and callback; Place has to be called again whenever the camera moves, since
 * it computes one position for the camera as it stands. OnPress and OnDrag share the flag
 * nondragable, which decides whether a release counts.
 */
#include "game/ui/hud/pop_interactive_label.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "game/camera_input/camera_processor.h"
#include "game/ui/widgets/drag_cancel_button.h"

namespace tharnvale {

void PopGamePlayInteractiveLabel::Set(const engine::Vector3& position, const std::string& atlas,
                                      const std::string& spriteName, const std::string& text,
                                      engine::Action<> onUse) {
    lookPoint = position;
    if (engine::UISprite* icon = sprite.get()) {
        icon->SetAtlas(atlas);
        icon->SetSpriteName(spriteName);
    }
    if (engine::UILabel* l = label.get()) l->SetText(text);
    callback = std::move(onUse);
}

void PopGamePlayInteractiveLabel::Place() {
    if (!Singleton<CameraProccesor>::Current().Enabled()) return;
    const engine::Camera* camera = CameraProccesor::Camera();
    if (!camera) return;
    const engine::Vector3 local = camera->transform().InverseTransformPoint(lookPoint);
    // Local z is the distance ahead of the camera. A point 3 units behind has z -3 and is parked
    // at fallOffPos; projected instead, it could land on screen as if it stood in front.
    if (local.z <= 0.0f) {
        transform().SetLocalPosition(fallOffPos);
        return;
    }
    if (!gameObject().activeInHierarchy()) return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(lookPoint);
    engine::UIWidget* widget = gameObject().GetComponent<engine::UIWidget>();
    engine::UIRoot* root = widget ? widget->root() : nullptr;
    if (!root) return;
    engine::Vector3 at = root->ScreenToWorld({screen.x, screen.y});
    at.z = transform().position().z;
    transform().SetPosition(at);
}

void PopGamePlayInteractiveLabel::OnPress(bool pressed) {
    if (pressed) {
        nondragable = true;
        return;
    }
    if (nondragable && callback) callback();
    nondragable = false;
}

void PopGamePlayInteractiveLabel::OnDrag(engine::Vector2 delta) {
    // Measured for each event and not summed, so a slow drag made of small moves keeps the prompt
    // armed.
    if (delta.sqrMagnitude() > kPromptDragCancel) nondragable = false;
}

void PopGamePlayInteractiveLabel::VisitFields(engine::FieldVisitor& v) {
    v("sprite", sprite);
    v("label", label);
}

ENGINE_COMPONENT(PopGamePlayInteractiveLabel);

}  // namespace tharnvale
