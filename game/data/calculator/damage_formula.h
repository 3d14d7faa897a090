#pragma once
// The one damage formula every hit and damaging spell goes through, and the stagger factor of
// a hit's disbalance. Both are computed in single precision in a fixed order of operations,
// because their truncated results are part of the game's balance.

namespace tharnvale {

// Damage of attack value `damageValue` against defence rate `defenceRate`, truncated toward
// zero. A result that would not be finite (a non-positive attack against no defence) is 0.
int CalculateDamage(int defenceRate, int damageValue);

// (disBalance × 7.874 / fullVal)². A balance maximum of 0 or less cannot be staggered at all
// and gives 0, never an infinity or NaN.
float Disbalansirovanie(float disBalance, float fullVal);

}  // namespace tharnvale
