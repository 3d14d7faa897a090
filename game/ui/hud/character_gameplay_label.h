#pragma once
// A floating label over another character: its name in its side's colour, a health bar that
// follows the character's health value, and the damage the player deals it, shown at full
// opacity and fading to nothing over 2 s (a new number restarts the fade). It sits over its
// anchor, 2 units up, while the anchor is in front of the game camera and nearer than 19
// units; otherwise it waits off screen. The heads-up display's boss bar is one of these that
// belongs to the display's template and never moves.
//
// The anchor is held, not owned: once it is gone the label waits off screen.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_widget.h"

namespace tharnvale {

class CharacterGameplayLabel final : public engine::Component {
public:
    static constexpr float kMaxDepth = 19.0f;
    static constexpr float kDamageFadeSeconds = 2.0f;
    static inline const engine::Vector3 fallOffPos{0.0f, 9999.0f, 0.0f};
    static inline const engine::Vector3 offsetPos{0.0f, 2.0f, 0.0f};

    engine::Ref<engine::UIProgressBar> currentHpSlider;
    engine::Ref<engine::UILabel> damageLabel;
    engine::Ref<engine::UILabel> nicknameLabel;
    engine::Ref<engine::UIWidget> widget;
    std::string GUID;
    // Set before the label is destroyed.
    bool IGNORED = false;

    void SetNickname(const std::string& nickname, bool ally);
    void SetLookTransform(engine::Transform* look);
    // The fraction of the character's health, 0 to 1.
    void SetSliderValue(float percent);
    void ShowDamage(const std::string& text);
    void Show(bool shown);
    // Each physics step while the heads-up display is shown.
    void UpdateLookPosition();

    int cashedHashCode() const { return cashedHashCode_; }
    engine::SceneObject* lookTransform() const { return lookTransform_.get(); }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetDamageAlpha(float v);

    engine::Ref<engine::SceneObject> lookTransform_;
    int cashedHashCode_ = 0;
};

}  // namespace tharnvale
