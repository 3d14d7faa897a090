#pragma once
// The stats window: name, level, experience, the eight characteristics with a plus and a
// minus each for spending free points, the derived rates and the maxima of health, mana and
// stamina. Points spent here stay in the window (allCountVal, freePoints, both copies of the
// characteristics) until Confirm applies them through SetNewStats; closing drops them.
//
// A refresh while points are pending (the calculator or the character's timed statuses
// changed) rebuilds both copies from the character and adds the pending points of each pair
// back on, so that free points, the pairs' counts and both copies keep agreeing; a minus
// takes back only what its pair holds, never below the character's own value. When the
// character has fewer free points than are pending (they were spent elsewhere), the pending
// points are dropped.
//
// InGame (the one-against-one arena) forbids spending; setting it applies to the open window
// at once.

#include <array>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_label.h"
#include "game/data/model/char_characteristics.h"
#include "game/ui/hud/tick_value_slider.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/plus_minus_buttons.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class StatusComponent;

class StatsPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::StatsPopUp;
    StatsPopUp() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<StatsPopUp>> TemplateCallbacks();

    static constexpr int kCharacteristics = 8;
    static constexpr int kRates = 5;
    static constexpr int kBars = 3;

    int allCountVal = 0;
    engine::Ref<SimpleTextButton> applyButton;
    CharCharacteristics charCharacteristics;
    CharCharacteristics clearedCharCharacteristics;
    std::vector<engine::Ref<PlusMinusButtons>> plusMinusButtons;
    std::vector<engine::Ref<TickValueSliderWithMaxMinText>> tickElemSliders;
    std::vector<engine::Ref<engine::UILabel>> uilabelCharacteristics;
    std::vector<engine::Ref<engine::UILabel>> uilabelRates;
    engine::Ref<engine::UILabel> uiLevelLabel, uiNickNameLabel, freePointsLabel, expFieldLabel;
    int freePoints = 0;

    bool InGame() const { return ingame; }
    void SetInGame(bool inGame);

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;
    void SClose();
    void ApplyLevelTrade();
    void Refresh();
    void DrawParams();
    void StatChanged(int index, int val);

protected:
    void AddListeners() override;
    void RemoveListeners() override;
    void LateUpdate() override;

private:
    void ApplyPressed(int) { ApplyLevelTrade(); }
    // Plus on every pair when points can be spent, else off; minus by what the pair holds.
    void ShowPairs();
    void DrawFreePoints();
    int Pending() const;

    bool ingame = false;
    StatusComponent* statuses_ = nullptr;  // whose TickStatusShift Refresh is on
};

}  // namespace tharnvale
