/*
 * Turns one pointer's drag into camera rotation. A press stores the pointer's id and position;
 * each Update then measures the move since the stored position, stores the new one and hands the
 * scaled move to the camera manager. Enabling the zone makes it the current one and loads the
 * stored speeds over the field defaults.
 */
#include "game/camera_input/controls/touch_zone_rotation.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_events.h"
#include "game/camera_input/camera_processor.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

void TouchZoneRotation::OnEnable() {
    current_ = this;
    SetCameraSpeed(PlayerEntity::LocalConfig.XCameraRotationSpeed,
                   PlayerEntity::LocalConfig.YCameraRotationSpeed);
}

void TouchZoneRotation::OnPress(bool pressed) {
    pressed_ = pressed;
    if (!pressed) return;
    const engine::UIEvents* events = gameObject().engine().FindSystem<engine::UIEvents>();
    const engine::UIPointer* current = events ? events->currentPointer() : nullptr;
    if (!current) {
        pressed_ = false;
        return;
    }
    touchId_ = current->id;
    touchPos_ = current->position;
}

void TouchZoneRotation::Update() {
    deltas_ = engine::Vector2::zero();
    if (!pressed_) return;
    const engine::UIEvents* events = gameObject().engine().FindSystem<engine::UIEvents>();
    const engine::UIPointer* touch = events ? events->FindHeldPointer(touchId_) : nullptr;
    if (!touch) {
        pressed_ = false;  // its pointer went up unseen: the zone lets go
        return;
    }
    deltas_ = touch->position - touchPos_;
    // Stored before the screen check, so a frame without a valid size drops its own move instead
    // of adding it to the next one.
    touchPos_ = touch->position;
    const engine::PlatformState& screen = gameObject().engine().platform();
    if (screen.width <= 0 || screen.height <= 0) return;
    // At speed 0.5 on a screen 1920 pixels wide, a move of 192 pixels sends 1320 * 0.5 * 192 /
    // 1920 = 66.
    Singleton<CameraProccesor>::Current().SetDeltaForRotation(
        dpiFactorX * XCameraRotationSpeed * deltas_.x / static_cast<float>(screen.width),
        dpiFactorY * YCameraRotationSpeed * deltas_.y / static_cast<float>(screen.height));
}

ENGINE_COMPONENT(TouchZoneRotation);

}  // namespace tharnvale
