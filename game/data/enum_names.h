/*
 * Ties each enumeration to a constexpr table of number and name pairs through a specialization of
 * EnumNames, and reads and writes such enumerations as JSON. from_json sends a string to
 * EnumFromName and anything else through ReadValue to EnumFromInt; a value that the look-up does
 * not accept ends in FailAt. The generic ReadValue and WriteValue templates find from_json and
 * to_json by argument-dependent lookup, so an enumeration used in a record needs only its table
 * here.
 */
#pragma once
// Names of the enumeration values, for data files and messages. Data files may give a value
// by its number (the stored form) or by its name; writing always uses the number.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/enums.h"
#include "game/data/json/json_fields.h"

namespace tharnvale {

// The name views a string literal in the tables below, so it stays valid for the whole run.
struct EnumEntry {
    int value;
    std::string_view name;
};

// Declared but not defined: an enumeration without a table then fails NamedEnum at compile time
// instead of being searched in an empty list.
template <class E>
struct EnumNames;

// Keeps the JSON templates below from matching types that have no table, such as records with
// their own from_json.
template <class E>
concept NamedEnum = requires {
    EnumNames<E>::type;
    EnumNames<E>::entries;
};

// Searches the table instead of casting at once, so a number without an entry is refused: for
// WeaponType, 21 gives Sword and 22 gives nullopt.
template <NamedEnum E>
std::optional<E> EnumFromInt(int value) {
    for (const EnumEntry& e : EnumNames<E>::entries)
        if (e.value == value) return static_cast<E>(value);
    // Tested at compile time, so tables without this member still compile and refuse an unlisted
    // 0. Its presence alone decides; setting it to false would change nothing.
    if constexpr (requires { EnumNames<E>::zeroIsUnnamedDefault; })
        if (value == 0) return static_cast<E>(0);
    return std::nullopt;
}

// The match is exact, including case. Names need to be unique only within one table: "Bow" is 81
// as a WeaponType, 2 as an EnchantType and 9 as a SpellAnimType.
template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const EnumEntry& e : EnumNames<E>::entries)
        if (e.name == name) return static_cast<E>(e.value);
    return std::nullopt;
}

// Empty for a number that has no name.
template <NamedEnum E>
std::string_view EnumName(E value) {
    for (const EnumEntry& e : EnumNames<E>::entries)
        if (e.value == static_cast<int>(value)) return e.name;
    // Reached by AI_Models 0, for example, which EnumFromInt accepts although no entry names it.
    return {};
}

// Assigns out only after a successful look-up, so a failed read leaves the old value in place.
template <NamedEnum E>
void from_json(const Json& j, E& out) {
    if (j.is_string()) {
        // A number in quotes counts as a name too: "21" is looked up as text and fails.
        const auto v = EnumFromName<E>(j.get<std::string>());
        if (!v)
            FailAt(j, "'" + j.get<std::string>() + "' is not a " + std::string(EnumNames<E>::type));
        out = *v;
        return;
    }
    // Picks the int overload, which refuses fractions, booleans and null before the table is
    // searched; 21.0 fails as well, being stored as a floating-point number.
    int number = 0;
    ReadValue(j, number);
    const auto v = EnumFromInt<E>(number);
    if (!v) FailAt(j, std::to_string(number) + " is not a " + std::string(EnumNames<E>::type));
    out = *v;
}

// Writes the number without consulting the table, so a value without a name is stored as it stands
// and meets the check of EnumFromInt when read back.
template <NamedEnum E>
void to_json(Json& j, E value) {
    j = static_cast<int>(value);
}

// The table is variadic because the preprocessor splits the braced list at its commas, and
// __VA_ARGS__ joins it again. to_array deduces the length, so adding an entry needs no count.
#define THARNVALE_ENUM_NAMES(Enum, ...)                                        \
    template <>                                                                \
    struct EnumNames<Enum> {                                                   \
        static constexpr std::string_view type = #Enum;                        \
        static constexpr auto entries = std::to_array<EnumEntry>(__VA_ARGS__); \
    }

// The tens select the move set through MoveSet::Of, so the last digit only tells apart types that
// share one: 141 and 142 both give 14.
THARNVALE_ENUM_NAMES(WeaponType, {{0, "Fist"},
                                  {10, "FistWeapon"},
                                  {21, "Sword"},
                                  {31, "Dagger"},
                                  {41, "Rapier"},
                                  {51, "TwoHandedSword"},
                                  {61, "Spear"},
                                  {72, "Halberd"},
                                  {81, "Bow"},
                                  {91, "DualSword"},
                                  {101, "TwoHandedStaff"},
                                  {111, "Scythe"},
                                  {121, "GreatSword"},
                                  {131, "EasterLongSword"},
                                  {141, "TwoHandedHAxe"},
                                  {142, "TwoHandedHBlunt"},
                                  {151, "DualAxe"},
                                  {152, "DualBlunt"},
                                  {161, "Axe"},
                                  {162, "Blunt"}});
// These numbers double as equipment slots 0 to 5 in EquipSlot.
THARNVALE_ENUM_NAMES(
    WearType,
    {{0, "Armor"}, {1, "Legs"}, {2, "Helmet"}, {3, "Gloves"}, {4, "Cloak"}, {5, "Shield"}});
THARNVALE_ENUM_NAMES(EnchantType, {{0, "PhysicalWeapon"},
                                   {1, "MagicWeapon"},
                                   {2, "Bow"},
                                   {3, "HeavyArmor"},
                                   {4, "LightArmor"},
                                   {5, "MageArmor"},
                                   {6, "Shield"},
                                   {7, "Jewerly"}});
THARNVALE_ENUM_NAMES(MetaItemArchType,
                     {{-1, "All"}, {0, "Weapon"}, {1, "Armor"}, {2, "Jewerly"}, {3, "Etc"}});
THARNVALE_ENUM_NAMES(JewerlyType, {{0, "Necklace"}, {1, "Earring"}, {2, "Ring"}});
THARNVALE_ENUM_NAMES(ConsumableType, {{0, "Arrows"}, {1, "Potion"}, {2, "Scroll"}});
THARNVALE_ENUM_NAMES(RecepiesType, {{0, "FiftyFifty"}, {1, "Full"}});
// Values 0 to 4 are also positions in the additive array of AdditiveStat; 5 and 6 lie beyond its
// five entries.
THARNVALE_ENUM_NAMES(BonusFromWear, {{0, "Balance"},
                                     {1, "Increase_Hp"},
                                     {2, "Increase_MP"},
                                     {3, "Increase_PAttack"},
                                     {4, "Increase_MAttack"},
                                     {5, "Increase_PDef"},
                                     {6, "Increase_MDef"}});
THARNVALE_ENUM_NAMES(SpellDefinition, {{0, "Restore"},
                                       {1, "Damage"},
                                       {2, "Hate"},
                                       {3, "Ressurect"},
                                       {4, "Buff"},
                                       {5, "DeBuff"},
                                       {6, "Dot"},
                                       {7, "Regen"},
                                       {8, "Trick"}});
THARNVALE_ENUM_NAMES(TargetType, {{0, "Enemy"}, {1, "Allies"}, {2, "Self"}});
// Only exact amounts match: 500 reads as A, while 550 is refused rather than rounded to a grade.
THARNVALE_ENUM_NAMES(MultiplyerName,
                     {{600, "S"}, {500, "A"}, {400, "B"}, {300, "C"}, {200, "D"}, {100, "E"}});
THARNVALE_ENUM_NAMES(SpellAnimType, {{0, "Mage_Forward_Walk"},
                                     {1, "Mage_Self_Walk"},
                                     {2, "Sit"},
                                     {3, "Stomp"},
                                     {4, "DualSword_One"},
                                     {5, "DualSword_Two"},
                                     {6, "LowSwordSlash"},
                                     {7, "LargeSwordSlash"},
                                     {8, "BigSwordSlash"},
                                     {9, "Bow"},
                                     {10, "DaggerStabling"},
                                     {11, "ShieldBash"},
                                     {12, "LargeGreatSwordSlash"},
                                     {13, "BigGreatSwordSlash"}});

// Written out by hand because the macro has no place for the extra member after the entries.
template <>
struct EnumNames<AI_Models> {
    static constexpr std::string_view type = "AI_Models";
    static constexpr auto entries = std::to_array<EnumEntry>({{-1, "Chiller"},
                                                              {1, "FirstBoss"},
                                                              {2, "BlackKnight"},
                                                              {3, "Faith"},
                                                              {4, "Ranger"},
                                                              {5, "Berserk"},
                                                              {6, "Defender"},
                                                              {7, "Rogue"},
                                                              {8, "Swordsman"},
                                                              {9, "MageSorc"},
                                                              {10, "Elite_Knight"},
                                                              {11, "Blind"},
                                                              {12, "HandyGlover"},
                                                              {13, "Shepok"},
                                                              {14, "Ler"},
                                                              {15, "LC"}});
    // A template's default: no model of its own.
    static constexpr bool zeroIsUnnamedDefault = true;
};

#undef THARNVALE_ENUM_NAMES

}  // namespace tharnvale
