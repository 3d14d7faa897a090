#pragma once
// Numbers that index arrays across the rules, the saved data and the windows. They are part of
// the stored formats, so none of them may change.

#include <cstdint>

#include "game/data/enums.h"

namespace tharnvale {

// Characteristics (CharCharacteristics): 0 and 1 make the physical attack base, 2 and 5 the
// magic one; 2, 3 and 4 pick the MP, HP and stamina rows; 5 also feeds MP regeneration; 6 is
// the poise pool and 7 the healing boost.
namespace Characteristic {
inline constexpr int Count = 8;
inline constexpr int Physical0 = 0;
inline constexpr int Physical1 = 1;
inline constexpr int Mana = 2;
inline constexpr int Health = 3;
inline constexpr int Stamina = 4;
inline constexpr int Magic = 5;
inline constexpr int Balance = 6;
inline constexpr int Faith = 7;
// Every rule reads a characteristic clamped to this range, which is also the length of a
// result table.
inline constexpr int MinValue = 0;
inline constexpr int MaxValue = 99;
}  // namespace Characteristic

// Equipment slots of CharInfo.Equiped: 0 to 5 are the WearType numbers, 6 is never filled,
// 7 to 9 hold jewellery and 10 to 12 weapons.
namespace EquipSlot {
inline constexpr int Count = 13;
inline constexpr int Armor = 0;
inline constexpr int Legs = 1;
inline constexpr int Helmet = 2;
inline constexpr int Gloves = 3;
inline constexpr int Cloak = 4;
inline constexpr int Shield = 5;
inline constexpr int Unused = 6;
inline constexpr int FirstJewellery = 7;
inline constexpr int LastJewellery = 9;
inline constexpr int FirstWeapon = 10;
inline constexpr int LastWeapon = 12;
inline constexpr int WearCount = 6;
constexpr bool IsValid(int slot) {
    return slot >= 0 && slot < Count;
}
constexpr bool IsWeapon(int slot) {
    return slot >= FirstWeapon && slot <= LastWeapon;
}
}  // namespace EquipSlot

// Positions in an item's additive value array; the first five bonus codes.
namespace AdditiveStat {
inline constexpr int Count = 5;
inline constexpr int Balance = 0;
inline constexpr int Hp = 1;
inline constexpr int Mp = 2;
inline constexpr int PhysicalAttack = 3;
inline constexpr int MagicAttack = 4;
}  // namespace AdditiveStat

// Regenerating values of a character; spell costs and restore amounts use the first three.
namespace Resource {
inline constexpr int Hp = 0;
inline constexpr int Mp = 1;
inline constexpr int Stamina = 2;
inline constexpr int Balance = 3;
inline constexpr int CostCount = 3;
}  // namespace Resource

namespace Gender {
inline constexpr int Male = 0;
inline constexpr int Female = 1;
inline constexpr int Count = 2;
constexpr bool IsValid(int gender) {
    return gender == Male || gender == Female;
}
}  // namespace Gender

// Move sets are indexed by weapon family: the weapon type's tens.
namespace MoveSet {
inline constexpr int Count = 17;
constexpr int Of(WeaponType type) {
    return static_cast<int>(type) / 10;
}
}  // namespace MoveSet

// NPC layouts (NPCB.NPCBdata) and teleport worlds (TeleportPointData.world) number the same
// three places differently.
namespace NpcLayout {
inline constexpr int Hub = 0;
inline constexpr int OpenWorld = 1;
inline constexpr int SingleArena = 2;
inline constexpr int Count = 3;
}  // namespace NpcLayout

namespace TeleportWorld {
inline constexpr int OpenWorld = 0;
inline constexpr int Hub = 1;
inline constexpr int SingleArena = 2;
inline constexpr int Count = 3;
}  // namespace TeleportWorld

// Items the rules name by id.
namespace FixedItem {
inline constexpr std::uint32_t HealingGrass = 31115;
inline constexpr std::uint32_t MetalPieces = 23121;
inline constexpr std::uint32_t Bow = 22;
inline constexpr std::uint32_t Rapier = 78596;
// The state the bow is equipped with when a boss swaps to it.
inline constexpr int BowState = 10;
}  // namespace FixedItem

inline constexpr int AttunedSpellCount = 6;
// Ids and slots use -1 for "none".
inline constexpr int None = -1;

}  // namespace tharnvale
