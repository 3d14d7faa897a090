#pragma once
// The game's enumerations. Their numbers are stored in saves and data assets and index tables
// across the program, so every value is fixed.

#include <cstdint>

namespace tharnvale {

enum class WeaponType : std::int32_t {
    Fist = 0,
    FistWeapon = 10,
    Sword = 21,
    Dagger = 31,
    Rapier = 41,
    TwoHandedSword = 51,
    Spear = 61,
    Halberd = 72,
    Bow = 81,
    DualSword = 91,
    TwoHandedStaff = 101,
    Scythe = 111,
    GreatSword = 121,
    EasterLongSword = 131,
    TwoHandedHAxe = 141,
    TwoHandedHBlunt = 142,
    DualAxe = 151,
    DualBlunt = 152,
    Axe = 161,
    Blunt = 162,
};

enum class WearType : std::int32_t {
    Armor = 0,
    Legs = 1,
    Helmet = 2,
    Gloves = 3,
    Cloak = 4,
    Shield = 5
};

enum class EnchantType : std::int32_t {
    PhysicalWeapon = 0,
    MagicWeapon = 1,
    Bow = 2,
    HeavyArmor = 3,
    LightArmor = 4,
    MageArmor = 5,
    Shield = 6,
    Jewerly = 7,
};

// All only ever filters item lists; no item is of that family.
enum class MetaItemArchType : std::int32_t {
    All = -1,
    Weapon = 0,
    Armor = 1,
    Jewerly = 2,
    Etc = 3
};

enum class JewerlyType : std::int32_t { Necklace = 0, Earring = 1, Ring = 2 };

enum class ConsumableType : std::int32_t { Arrows = 0, Potion = 1, Scroll = 2 };

enum class RecepiesType : std::int32_t { FiftyFifty = 0, Full = 1 };

enum class BonusFromWear : std::int32_t {
    Balance = 0,
    Increase_Hp = 1,
    Increase_MP = 2,
    Increase_PAttack = 3,
    Increase_MAttack = 4,
    Increase_PDef = 5,
    Increase_MDef = 6,
};

enum class SpellDefinition : std::int32_t {
    Restore = 0,
    Damage = 1,
    Hate = 2,
    Ressurect = 3,
    Buff = 4,
    DeBuff = 5,
    Dot = 6,
    Regen = 7,
    Trick = 8,
};

enum class TargetType : std::int32_t { Enemy = 0, Allies = 1, Self = 2 };

// Grade letters shown for a weapon's scaling amount.
enum class MultiplyerName : std::int32_t { S = 600, A = 500, B = 400, C = 300, D = 200, E = 100 };

enum class SpellAnimType : std::int32_t {
    Mage_Forward_Walk = 0,
    Mage_Self_Walk = 1,
    Sit = 2,
    Stomp = 3,
    DualSword_One = 4,
    DualSword_Two = 5,
    LowSwordSlash = 6,
    LargeSwordSlash = 7,
    BigSwordSlash = 8,
    Bow = 9,
    DaggerStabling = 10,
    ShieldBash = 11,
    LargeGreatSwordSlash = 12,
    BigGreatSwordSlash = 13,
};

// There is no model 0: an NPC template left at 0 keeps whatever model it had.
enum class AI_Models : std::int32_t {
    Chiller = -1,
    FirstBoss = 1,
    BlackKnight = 2,
    Faith = 3,
    Ranger = 4,
    Berserk = 5,
    Defender = 6,
    Rogue = 7,
    Swordsman = 8,
    MageSorc = 9,
    Elite_Knight = 10,
    Blind = 11,
    HandyGlover = 12,
    Shepok = 13,
    Ler = 14,
    LC = 15,
};

}  // namespace tharnvale
