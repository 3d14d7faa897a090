#pragma once
// One regenerating resource of a character (health, mana, stamina or balance): a current
// amount kept within 0..Max by every add and remove, and a count of seconds toward the next
// regeneration, advanced once per physics step by the regeneration ticker.
//
// Regeneration: while the count is below RegenRate a step adds its length to it; the step
// that finds the count at or past the rate adds RegenValue (raising Changed even when that is
// 0 or the amount is full) and restarts the count at 0. A removal restarts the count at
// TickDelayAfterRemove, so a negative delay lengthens the pause after a spend. A frozen
// element neither counts nor regenerates, though a removal still resets its count.
//
// Changed carries Current / Max; an element whose maximum is 0 reports 0.

#include "engine/core/event.h"

namespace tharnvale {

class BaseTickElement {
    // Declared first, so that they open the element: what a regeneration step reads of each
    // element lies at its start, and a character's four elements take fewer cache lines.
    bool freeze_ = false;
    float lastTick_ = 0;
    float regenRate_ = 1;
    float tickDelayAfterRemove_ = 0;
    int regenValue_ = 0;
    int current_ = 0;
    int max_ = 0;

public:
    // Raised by AddCurrent, RemoveCurrent, SetPercentValue and every regeneration.
    engine::Event<float> Changed;

    // One regeneration step of `tickTime` seconds.
    void Tick(float tickTime);

    void AddCurrent(int hp);
    void RemoveCurrent(int decreaseValue);
    // Current = Max x percent, truncated. Peers send this value: it is kept within 0..1 and a
    // non-finite value changes nothing.
    void SetPercentValue(float percent);
    // Current = (percent / 100) x Max, truncated; no event (a stored health percent).
    void SetCurrentPercent(float currentHealthPercent);
    // As given: no clamp, no event.
    void SetCurrent(int newCurrent) { current_ = newCurrent; }
    // The current amount is not adjusted.
    void ChangeMaxValue(int max) { max_ = max; }

    void SetRegenValue(int value) { regenValue_ = value; }
    // Truncated toward zero.
    void SetRegenValue(float value) { regenValue_ = static_cast<int>(value); }
    void SetTickRate(float regenRate) { regenRate_ = regenRate; }
    void SetTickDelayRemove(float tickDelayRemove) { tickDelayAfterRemove_ = tickDelayRemove; }
    void Freeze(bool freeze) { freeze_ = freeze; }

    int Current() const { return current_; }
    int Max() const { return max_; }
    float RegenRate() const { return regenRate_; }
    int RegenValue() const { return regenValue_; }
    float TickDelayAfterRemove() const { return tickDelayAfterRemove_; }
    bool Frozen() const { return freeze_; }
    // Seconds counted toward the next regeneration.
    float LastTick() const { return lastTick_; }

    // Current / Max and RegenRate / Max in floats; 0 while Max is 0.
    float Percent() const;
    float PercentByRegenFull() const;

private:
    void RaiseChanged() { Changed.Raise(Percent()); }
};

}  // namespace tharnvale
