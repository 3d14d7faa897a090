/*
 * Lets points be added to a characteristic and taken back, and fills a column of labels.
 * Initialize binds the buttons, Prepare starts a round, and each release then runs Add or Remove,
 * which update the count and raise Changed. No upper limit is kept here: the owner hides the plus
 * with CantPlus and brings it back with CanFull.
 */
#include "game/ui/widgets/plus_minus_buttons.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

void PlusMinusButtons::Initialize() {
    if (plusButton) plusButton->Pressed += engine::Bind(this, &PlusMinusButtons::OnPlus);
    if (minusButton) minusButton->Pressed += engine::Bind(this, &PlusMinusButtons::OnMinus);
}

void PlusMinusButtons::Prepare(int index) {
    Show(plusButton, true);
    if (widget) widget->SetAlpha(1.0f);
    countOfPluses_ = 0;
    indexStat_ = index;
    Show(minusButton, false);
}

void PlusMinusButtons::Add() {
    ++countOfPluses_;
    // The count is already updated when listeners run: after Prepare(2), the first plus makes it 1
    // and raises (2, 1).
    Changed.Raise(indexStat_, 1);
    Show(minusButton, true);
}

void PlusMinusButtons::Remove() {
    // Keeps the count from going below 0, so points held before Prepare cannot be taken.
    if (countOfPluses_ <= 0) return;
    --countOfPluses_;
    Changed.Raise(indexStat_, -1);
    if (countOfPluses_ == 0) Show(minusButton, false);
}

void PlusMinusButtons::CanFull() {
    Show(plusButton, true);
    if (countOfPluses_ > 0) Show(minusButton, true);
}

void PlusMinusButtons::CantPlus() {
    Show(plusButton, false);
}

void PlusMinusButtons::ClearMinus() {
    // The points added so far can no longer be taken back, and Changed is not raised for them.
    countOfPluses_ = 0;
    Show(minusButton, false);
}

void PlusMinusButtons::Disable() {
    countOfPluses_ = 0;
    Show(plusButton, false);
    Show(minusButton, false);
}

void PlusMinusButtons::VisitFields(engine::FieldVisitor& v) {
    v("minusButton", minusButton);
    v("plusButton", plusButton);
    v("widget", widget);
}

void InfoModul::SetsInfo(const std::vector<std::string>& info) {
    for (size_t i = 0; i < optionalLabel.size(); ++i)
        if (engine::UILabel* label = optionalLabel[i].get())
            label->SetText(i < info.size() ? info[i] : "-");
}

void InfoModul::SetAlphaWidget(float alpha) {
    if (thisWidget) thisWidget->SetAlpha(alpha);
}

void InfoModul::VisitFields(engine::FieldVisitor& v) {
    v("optionalLabel", optionalLabel);
    v("thisWidget", thisWidget);
}

ENGINE_COMPONENT(PlusMinusButtons);
ENGINE_COMPONENT(InfoModul);

}  // namespace tharnvale
