#pragma once
// The record of one player character: look, progress, gold, inventory, equipment and spells.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/index_vocabulary.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/data/model/item_container.h"

namespace tharnvale {

// Where a new character first stands, in the stored position form (see MakePositionText):
// both the offline creation and the database's new record start it there.
inline constexpr std::string_view kStartPositionText = "-0_41?1_29?-11_62";

class CharInfo {
public:
    CharInfo();

    std::array<int, AttunedSpellCount> AttunedSpells;
    bool Builded = false;
    std::vector<int> CharacterSpells;
    std::optional<tharnvale::CharacterWrapperData> CharacterWrapperData;
    // Equipment slot of the weapon in hand; cycles 10, 11, 12.
    int CWSlot = EquipSlot::FirstWeapon;
    std::array<std::optional<ItemContainer>, EquipSlot::Count> Equiped;
    std::string GUID = "default";
    std::vector<ItemContainer> Inventory;
    std::string Name;
    bool Uploaded = false;
    std::uint32_t CurrentExp = 0;
    int FreePoints = 0;
    // -1 alive, 0 killed, 1 fell.
    int dead = -1;

    // Gold stays within 0..INT_MAX whatever the operation: a result outside is held at the
    // nearer end rather than wrapping (a stored or sent amount may be anything).
    int GetGold() const { return gold_; }
    void SetGold(int newMoney);
    // No event; any sign.
    void AddGold(int inComeGold);
    bool CanPay(int cost) const { return gold_ >= cost; }
    // Pays when the gold covers the cost; otherwise the gold stays as it was. A negative
    // cost gives gold.
    bool Pay(int cost);

    // A ',' separated list of integers replaces the list; the empty text keeps it. A list
    // with an element that is not an integer is refused (false, with the reason in `error`)
    // and the previous list stays. The attuned list must hold exactly six entries.
    bool SetSpells(std::string_view spells, std::string* error = nullptr);
    bool SetAttunedSpells(std::string_view spells, std::string* error = nullptr);

private:
    int gold_ = 0;
};

// The integers of a ',' separated list; nullopt (and the reason) when one is not an integer.
std::optional<std::vector<int>> ParseIntList(std::string_view text, std::string* error);

}  // namespace tharnvale
