#pragma once
// Helpers the player operations' files share; not for other callers.

#include <optional>
#include <string>

#include "game/data/model/item_container.h"
#include "game/progression/player_character_link.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale::operator_detail {

inline CharInfo& Current() {
    return PlayerEntityOperator::CurrentCharacter();
}
inline const std::string& Id() {
    return PlayerEntityOperator::MainCharacterGUID();
}
inline IPlayerCharacterLink& Body() {
    return PlayerCharacterLink::Current();
}
inline std::optional<ItemContainer>& Slot(int slot) {
    return Current().Equiped[static_cast<size_t>(slot)];
}

// The item's stat set at its enchant level into or out of the calculator; nothing for an
// item without a definition.
void AddBonus(const ItemContainer& item);
void RemoveBonus(const ItemContainer& item);
// The weapon in hand sets the attack rates from its stats at its level.
void AttackFromWeapon(const ItemContainer& weapon);
// After a change of the shield or the weapon in hand: the shield's bonus counts exactly
// while CanBlockShield holds.
void RedecideShield();
// Posts the action to the main-thread queue (nothing for an empty one).
void Post(engine::Action<> action);
// "character <id>" for error lines.
std::string Who();

}  // namespace tharnvale::operator_detail
