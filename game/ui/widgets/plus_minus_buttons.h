#pragma once
// A plus and a minus button for one characteristic: the plus adds a point, the minus takes
// back only points added since the last Prepare; Changed reports (index, +1 or -1).

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class PlusMinusButtons : public engine::Component {
public:
    engine::Event<int, int> Changed;
    engine::Ref<SimpleSpriteButton> minusButton;
    engine::Ref<SimpleSpriteButton> plusButton;
    engine::Ref<engine::UIWidget> widget;

    void Initialize();
    void Prepare(int index);
    void Add();
    void Remove();
    void CanFull();
    void CantPlus();
    void ClearMinus();
    void Disable();

    int countOfPluses() const { return countOfPluses_; }
    int indexStat() const { return indexStat_; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnPlus(int) { Add(); }
    void OnMinus(int) { Remove(); }
    static void Show(const engine::Ref<SimpleSpriteButton>& button, bool on) {
        if (button) button->SetEnable(on);
    }

    int countOfPluses_ = 0;
    int indexStat_ = 0;
};

// A column of property labels.
class InfoModul : public engine::Component {
public:
    std::vector<engine::Ref<engine::UILabel>> optionalLabel;
    engine::Ref<engine::UIWidget> thisWidget;

    // Label i shows info[i], or "-" when there are fewer texts than labels.
    void SetsInfo(const std::vector<std::string>& info);
    void SetAlphaWidget(float alpha);

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
