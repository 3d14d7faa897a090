/*
 * Moves one resource's amount and its regeneration count; the changes that players should see end
 * in a Changed event.
 */
#include "game/characters/stats/base_tick_element.h"

#include <algorithm>
#include <cmath>

namespace tharnvale {

void BaseTickElement::Tick(float tickTime) {
    // With a rate of 0.5 and steps of 0.25, two steps fill the count and the third regenerates.
    if (lastTick_ < regenRate_) {
        if (!freeze_) lastTick_ += tickTime;
        return;
    }
    if (freeze_) return;
    // Reset before the event, so a listener that removes some of the amount keeps its own delay.
    lastTick_ = 0;
    AddCurrent(regenValue_);
}

void BaseTickElement::AddCurrent(int hp) {
    // A negative maximum is read as 0, because std::clamp needs ordered bounds.
    current_ = std::clamp(current_ + hp, 0, std::max(max_, 0));
    RaiseChanged();
}

void BaseTickElement::RemoveCurrent(int decreaseValue) {
    current_ = std::clamp(current_ - decreaseValue, 0, std::max(max_, 0));
    lastTick_ = tickDelayAfterRemove_;
    RaiseChanged();
}

void BaseTickElement::SetPercentValue(float percent) {
    if (!std::isfinite(percent)) return;
    percent = std::clamp(percent, 0.0f, 1.0f);
    current_ = static_cast<int>(static_cast<float>(max_) * percent);
    RaiseChanged();
}

void BaseTickElement::SetCurrentPercent(float currentHealthPercent) {
    current_ = static_cast<int>(currentHealthPercent / 100.0f * static_cast<float>(max_));
}

float BaseTickElement::Percent() const {
    return max_ == 0 ? 0.0f : static_cast<float>(current_) / static_cast<float>(max_);
}

float BaseTickElement::PercentByRegenFull() const {
    return max_ == 0 ? 0.0f : regenRate_ / static_cast<float>(max_);
}

}  // namespace tharnvale
