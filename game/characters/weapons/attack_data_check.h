#pragma once
// What a move set asks of a weapon that the weapon cannot give: a hit window on a box the
// weapon does not have, a bow step with more windows than the one arrow it draws, a move set
// or a combo without the steps an attack plays. Checked when a weapon is put in a hand, so
// the data is fixed before a swing meets it; each problem names the item and the step.

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/model/attack_info.h"

namespace tharnvale {

class WeaponObject;

// `moveSet` is null when the weapon's move set index is outside the attack data.
std::vector<std::string> CheckAttackData(const WeaponObject& weapon, std::uint32_t itemId,
                                         const AttackInfo* moveSet);

}  // namespace tharnvale
