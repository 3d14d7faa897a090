/*
 * Projects a world anchor through the game camera onto the UI and fades a damage number on the
 * same label. UpdateLookPosition does the placing and parks the label whenever camera, anchor or
 * UI root is missing. The fade is run by the UI singleton under a key that Awake takes, ShowDamage
 * passes on and OnDestroy uses to stop it.
 */
#include "game/ui/hud/character_gameplay_label.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_root.h"
#include "game/camera_input/camera_processor.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

namespace {

const engine::Color kAllyName = engine::Color::white();
const engine::Color kEnemyName{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

void CharacterGameplayLabel::Awake() {
    if (!widget) widget = GetComponent<engine::UIWidget>();
    // Without a UI singleton the key stays 0, which OnDestroy reads as nothing to stop.
    if (UISingleton* ui = UISingleton::Current()) cashedHashCode_ = ui->NewAnimationKey();
    if (engine::UILabel* damage = damageLabel.get()) damage->SetAlpha(0.0f);
}

void CharacterGameplayLabel::OnDestroy() {
    // The fade would write to a label that is gone.
    if (UISingleton* ui = UISingleton::Current(); ui && cashedHashCode_ != 0)
        ui->KillAnimationAlpha(cashedHashCode_);
}

void CharacterGameplayLabel::SetNickname(const std::string& nickname, bool ally) {
    if (engine::UILabel* name = nicknameLabel.get()) {
        name->SetText(nickname);
        name->SetColor(ally ? kAllyName : kEnemyName);
    }
}

// Null drops the anchor, and the next update parks the label.
void CharacterGameplayLabel::SetLookTransform(engine::Transform* look) {
    lookTransform_ = look ? &look->gameObject() : nullptr;
}

void CharacterGameplayLabel::SetSliderValue(float percent) {
    if (engine::UIProgressBar* bar = currentHpSlider.get()) bar->Set(percent);
}

void CharacterGameplayLabel::ShowDamage(const std::string& text) {
    if (engine::UILabel* damage = damageLabel.get()) damage->SetText(text);
    // Shown at once: the fade's first step comes with the next frame.
    SetDamageAlpha(1.0f);
    UISingleton* ui = UISingleton::Current();
    if (!ui) return;
    // The step holds a reference instead of a bare this, so one that arrives after the label is
    // gone does nothing.
    ui->AnimateAlfa(
        [self = engine::Ref<CharacterGameplayLabel>(this)](float v) {
            if (CharacterGameplayLabel* label = self.get()) label->SetDamageAlpha(v);
        },
        1.0f, kDamageFadeSeconds, cashedHashCode_);
}

void CharacterGameplayLabel::SetDamageAlpha(float v) {
    if (engine::UILabel* damage = damageLabel.get()) damage->SetAlpha(v);
}

void CharacterGameplayLabel::Show(bool shown) {
    // Only the alpha changes, so a hidden label stays active and can still be placed.
    if (engine::UIWidget* w = widget.get()) w->SetAlpha(shown ? 1.0f : 0.0f);
}

void CharacterGameplayLabel::UpdateLookPosition() {
    const engine::Camera* camera = CameraProccesor::Camera();
    engine::SceneObject* look = lookTransform_.get();
    if (!camera || !look) {
        transform().SetLocalPosition(fallOffPos);
        return;
    }
    const engine::Vector3 anchor = look->transform().position();
    const float depth = camera->transform().InverseTransformPoint(anchor).z;
    const engine::UIRoot* root = gameObject().GetComponentInParent<engine::UIRoot>();
    // Depth is measured at the anchor itself, without the 2 units of lift: 18.9 is shown, 19 is
    // not. A point behind the camera has to be refused because it would still project to screen
    // coordinates.
    if (!(depth > 0.0f && depth < kMaxDepth) || !root) {
        transform().SetLocalPosition(fallOffPos);
        return;
    }
    const engine::Vector3 screen = camera->WorldToScreenPoint(anchor + offsetPos);
    engine::Vector3 at = root->ScreenToWorld({screen.x, screen.y});
    // Only x and y come from the screen; the label keeps its own depth among the widgets.
    at.z = transform().position().z;
    transform().SetPosition(at);
}

void CharacterGameplayLabel::VisitFields(engine::FieldVisitor& v) {
    v("currentHpSlider", currentHpSlider);
    v("damageLabel", damageLabel);
    v("nicknameLabel", nicknameLabel);
    v("widget", widget);
}

ENGINE_COMPONENT(CharacterGameplayLabel);

}  // namespace tharnvale
