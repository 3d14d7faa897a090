/*
 * Keeps a count and a step, and shows the count beside the values that one add or one remove would
 * give. Show resets both and stores the limit and the callback; adding and removing pass the new
 * count through Clamp and redraw. Buy and SClose end in Report, which closes the window and
 * delivers the result.
 */
#include "game/ui/popups/count_selection_popup.h"

#include <algorithm>
#include <string>

namespace tharnvale {

std::span<const TemplateCallback<CountSelectionPopUp>> CountSelectionPopUp::TemplateCallbacks() {
    static constexpr TemplateCallback<CountSelectionPopUp> rows[] = {
        {"ScrollOne", &CountSelectionPopUp::ScrollOne},
        {"ScrollThree", &CountSelectionPopUp::ScrollThree},
        {"ScrollFive", &CountSelectionPopUp::ScrollFive},
        {"AddValue", &CountSelectionPopUp::AddValue},
        {"RemoveValue", &CountSelectionPopUp::RemoveValue},
        {"Buy", &CountSelectionPopUp::Buy},
        {"SClose", &CountSelectionPopUp::SClose},
    };
    return rows;
}

void CountSelectionPopUp::InitWindow() {
    currentValue = Part<engine::UILabel>("Current");
    nextValue = Part<engine::UILabel>("Next");
    prevValue = Part<engine::UILabel>("Prev");
    UIWindow::InitWindow();
}

// At least 1, but the limit wins: a limit of 0 (or less) allows nothing, so the picker can
// never report more than it was given.
int CountSelectionPopUp::Clamp(int value) const {
    // With a limit of 10, 9 + 3 gives 10 and 2 - 3 gives 1; with a limit of 0 the result is 0.
    return std::min(std::max(value, 1), std::max(_limit, 0));
}

void CountSelectionPopUp::Redraw() {
    if (currentValue) currentValue->SetText(std::to_string(_count));
    // Uses the same Clamp as AddValue and RemoveValue, so the labels match what a press would do.
    if (nextValue) nextValue->SetText(std::to_string(Clamp(_count + scrollvalue)));
    if (prevValue) prevValue->SetText(std::to_string(Clamp(_count - scrollvalue)));
}

void CountSelectionPopUp::Show(int limit, engine::Action<int> ready) {
    // Not clamped: Buy pressed straight away reports 0, just as SClose does.
    _count = 0;
    _limit = limit;
    scrollvalue = 1;
    _ready = std::move(ready);
    Redraw();
    PlaySound("popup");
}

void CountSelectionPopUp::ScrollValue(int step) {
    scrollvalue = step;
    Redraw();
}

void CountSelectionPopUp::AddValue() {
    _count = Clamp(_count + scrollvalue);
    Redraw();
}

void CountSelectionPopUp::RemoveValue() {
    _count = Clamp(_count - scrollvalue);
    Redraw();
}

void CountSelectionPopUp::Report(int value) {
    // Taken out before closing and run last, so a callback that calls Show again keeps its new
    // callback and is not followed by this Close.
    engine::Action<int> taken = std::move(_ready);
    _ready = nullptr;
    Close();
    taken(value);
}

void CountSelectionPopUp::Buy() {
    Report(_count);
}
void CountSelectionPopUp::SClose() {
    Report(0);
}

}  // namespace tharnvale
