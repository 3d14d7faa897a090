#pragma once
// The heads-up display: the attuned spells in two rows of three, the weapon in hand with its
// slot mark, level, experience, a short notice of gold gained, the free-points and new-item
// indicators, the healing herb, the menu buttons, the player's stat bars and status icons,
// and the interaction prompts of world objects. It follows the player's records through
// IHudPlayer while it is open, and only then: every opening adds its listeners and every
// closing takes exactly those away.
//
// The five touch controls (0 the stick, 1 dodge, 2 lock-on, 3 attack, 4 block) and the weapon
// button feed the input hub; only presses are used. Each frame the stick is given its centre
// on screen again; each physics step every control runs its animation step, and the lock-on
// mark, the character labels and the prompts are placed (game_play_window_controls.cpp). The
// display's ExecutionOrder puts its step before the characters' and the camera's.
//
// A template that lacks a control logs an error naming it; the others work.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/controls/joystick_controller.h"
#include "game/camera_input/controls/touch_element.h"
#include "game/characters/stats/base_tick_element.h"
#include "game/ui/hud/attuned_spells_button.h"
#include "game/ui/hud/character_gameplay_label.h"
#include "game/ui/hud/lock_target_mark.h"
#include "game/ui/hud/pop_interactive_label.h"
#include "game/ui/hud/tick_status_panel.h"
#include "game/ui/hud/tick_value_slider.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class IHudPlayer;

class GamePlayWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::GamePlayWindow;
    GamePlayWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<GamePlayWindow>> TemplateCallbacks();

    static constexpr unsigned grassID = 31115;
    static constexpr const char* kPromptTemplate = "PopGamePlayInteractiveLabel";
    static constexpr const char* numText[] = {"Z", "I", "II", "III", "IV"};
    static constexpr const char* kLabelTemplate = "CharacterGameplayLabel";
    // Template paths of the touch controls, by control number.
    static constexpr const char* kControlPaths[] = {
        "Controls/Stick", "Controls/Dodge", "Controls/Lock", "Controls/Attack", "Controls/Block"};
    static constexpr int kBlockControl = 4;
    static constexpr float kBlockUnusableAlpha = 0.5f;

    int ExecutionOrder() const override { return -1000; }

    // Set by the hub (false) and the one-against-one arena (true).
    bool InGame = false;

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;

    void ChangeRow();
    void RedrawSpells();
    void TrySpellCast(int id);
    void DrawCurrentWeaponIcon();
    void UseGrass();
    void DrawAddGold(int gold);
    void DrawLvlUp();
    void DrawExp();
    void FreePointsChanged();
    void InvetoryChanged();
    void RefreshHerbCount();

    void OpenSettingsWindow();
    void OpenInventoryWindow();
    void OpenStatsWindow();
    void OpenMMWindow();

    // Interaction prompts of world objects.
    void OnPopUsePreview(const engine::Vector3& position, const std::string& id,
                         const std::string& atlas, const std::string& sprite,
                         const std::string& text, engine::Action<> callback);
    void OnPopHide(const std::string& id);
    void OnPopHideAll();
    // Every character label and every prompt.
    void ClearLabels();

    // Floating labels over other characters, and the boss bar.
    void OnCharacterJoined(engine::Transform* lookTransform, const std::string& nickname,
                           const std::string& guid, BaseTickElement* hpElement, bool boss,
                           bool side);
    void OnCharacterDisconnected(const std::string& guid);
    void ShowDamage(const std::string& guid, int damage);
    void ShowDamage(const std::string& guid, const std::string& text);

    // Controls and lock-on.
    void SetupJoystick();
    void SetupBasicActionButton();
    void CheckBlockAvaliable();
    void PingMark(bool enabled);
    void TargetLocked(engine::SceneObject* target);
    void HideLock();

    int currentRow() const { return currentRow_; }
    const std::vector<engine::Ref<PopGamePlayInteractiveLabel>>& popPreviews() const {
        return popPreviews_;
    }
    int labelClears() const { return labelClears_; }
    bool targetLocked() const { return targetLocked_; }
    TouchElement* touchElement(int i) const;
    LockTargetMark* lockMark() const { return lockTargetMark.get(); }
    engine::SceneObject* pingLockMark() const { return PingLockMark.get(); }
    CharacterGameplayLabel* bossLabel() const { return BossLbl.get(); }
    const std::vector<engine::Ref<CharacterGameplayLabel>>& characterLabels() const {
        return characterLabels_;
    }

protected:
    void AddListeners() override;
    void RemoveListeners() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    void AnimateGoldLabel(float v);
    static IHudPlayer* Player();

    void InitControls();
    void DropControls();
    // The stick's centre on screen, through the UI camera.
    void PlaceStick();
    void JoystickDeltaChanged(float vertical, float horizontal);
    void SprintChanged(bool sprint);
    void Dodge();
    void LockPressed();
    void SendAttackEvent();
    void BlockChange();
    void WeaponPressed(int);
    CharacterGameplayLabel* LabelOf(const std::string& guid) const;

    std::array<engine::Ref<AttunedSpellsButton>, 3> attunedSpells;
    engine::Ref<SimpleTextButton> changeRow;
    engine::Ref<TickStatusPanel> tickStatusPanel;
    int currentRow_ = 1;
    engine::Ref<SimpleSpriteButton> currentWeaponSpriteButton;
    engine::Ref<engine::UILabel> goldLabel;
    int hashCodeLabel = 0;
    std::array<engine::Ref<TickValueSliderWithLerpSecondarySlider>, 4> tickElemSliders;
    std::array<engine::Ref<engine::UISprite>, 3> numbActivedWeapon;
    std::array<engine::Ref<engine::UILabel>, 1> explabels;
    engine::Ref<engine::UIProgressBar> sliderEXP;
    std::array<engine::Ref<engine::SceneObject>, 2> recieved;
    engine::Ref<engine::UILabel> grassCount;
    engine::Ref<engine::SceneObject> popPanel;
    std::vector<engine::Ref<PopGamePlayInteractiveLabel>> popPreviews_;
    IHudPlayer* following_ = nullptr;          // whose events the listeners are on
    engine::Ref<CameraProccesor> lockSource_;  // whose lock-on event TargetLocked is on

    std::array<engine::Ref<TouchElement>, 5> touchElements;
    engine::Ref<JoystickController> stick_;
    engine::Ref<LockTargetMark> lockTargetMark;
    engine::Ref<engine::SceneObject> PingLockMark;
    engine::Ref<CharacterGameplayLabel> BossLbl;
    std::vector<engine::Ref<CharacterGameplayLabel>> characterLabels_;
    bool targetLocked_ = false;

    int labelClears_ = 0;
};

}  // namespace tharnvale
