#pragma once
// The heads-up display: the attuned spells in two rows of three, the weapon in hand with its
// slot mark, level, experience, a short notice of gold gained, the free-points and new-item
// indicators, the healing herb, the menu buttons, the player's stat bars and status icons,
// and the interaction prompts of world objects. It follows the player's records through
// IHudPlayer while it is open, and only then: every opening adds its listeners and every
// closing takes exactly those away.
//
// The touch controls, the lock-on mark and the character labels come with the input hub and
// the player's character.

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
#include "game/ui/hud/attuned_spells_button.h"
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
    // The lock-on mark over a target.
    void HideLock() { lockShown_ = false; }

    int currentRow() const { return currentRow_; }
    const std::vector<engine::Ref<PopGamePlayInteractiveLabel>>& popPreviews() const {
        return popPreviews_;
    }
    int labelClears() const { return labelClears_; }
    bool lockShown() const { return lockShown_; }

protected:
    void AddListeners() override;
    void RemoveListeners() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    void AnimateGoldLabel(float v);
    static IHudPlayer* Player();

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
    IHudPlayer* following_ = nullptr;  // whose events the listeners are on

    int labelClears_ = 0;
    bool lockShown_ = false;
};

}  // namespace tharnvale
