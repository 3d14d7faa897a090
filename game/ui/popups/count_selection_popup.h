#pragma once
// Quantity picker: the count starts at 0 and moves by the chosen step, never below 1 and
// never above the limit; Buy reports the count, SClose reports 0.

#include <span>

#include "engine/core/action.h"
#include "engine/ui/ui_label.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class CountSelectionPopUp final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::CountSelectionPopUp;
    CountSelectionPopUp() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<CountSelectionPopUp>> TemplateCallbacks();

    void InitWindow() override;

    void Show(int limit, engine::Action<int> ready);
    void ScrollValue(int step);
    void AddValue();
    void RemoveValue();
    void Buy();
    void SClose();

    int count() const { return _count; }

private:
    int Clamp(int value) const;
    void Redraw();
    void ScrollOne() { ScrollValue(1); }
    void ScrollThree() { ScrollValue(3); }
    void ScrollFive() { ScrollValue(5); }
    void Report(int value);

    int _count = 0;
    int _limit = 0;
    int scrollvalue = 1;
    engine::Action<int> _ready;
    engine::Ref<engine::UILabel> currentValue;
    engine::Ref<engine::UILabel> nextValue;
    engine::Ref<engine::UILabel> prevValue;
};

}  // namespace tharnvale
