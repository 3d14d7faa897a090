#pragma once
// State of the player that lives for the whole run: the settings record and the offline
// account record, both kept in the stored settings of the run's profile folder.
//
// All of it is static; the scene object only lets other Parts reach it as a manager. The
// stored settings belong to the profile folder of the running engine: when a later engine
// uses another folder, the records loaded from the first one are dropped with its handle.
// Without a profile folder everything is kept in memory only.

#include <optional>
#include <string>
#include <vector>

#include "game/base/singleton.h"
#include "game/data/calculator/character_calculator.h"
#include "game/data/model/char_info.h"
#include "game/progression/offline_store.h"
#include "game/progression/player_data.h"

namespace tharnvale {

class PlayerEntity final : public Singleton<PlayerEntity> {
public:
    static PlayerData LocalConfig;
    // The selected character's record; its GUID is "default" until one is chosen.
    static CharInfo CurrentCharacter;
    // The current character's one calculator; the player's character follows its StatsUpdated.
    static CharacterCalculator CharacterCalcr;

    // The player's character id everywhere: the entity manager, the database, the room.
    static const std::string& MainCharacterGUID() { return CurrentCharacter.GUID; }

    // The current character's thirteen equipment slots and inventory.
    const std::array<std::optional<ItemContainer>, EquipSlot::Count>& GetEquipedItems() const {
        return CurrentCharacter.Equiped;
    }
    const std::vector<ItemContainer>& GetInventoryItems() const {
        return CurrentCharacter.Inventory;
    }
    // The weapon in hand; none when the slot its CWSlot names is empty or not a slot.
    const ItemContainer* GetCurrentEquipedWeapon() const;

    // A new calculator and a new empty CurrentCharacter; then LocalConfig = the stored settings
    // record, or the defaults when none is stored (nothing is written). An unreadable record is set
    // aside under a backup key and the defaults are used.
    // When it cannot be set aside, SavePlayerLocalConfigs refuses until a later load.
    static void LoadPlayerLocalConfigs();
    static bool SavePlayerLocalConfigs();
    // The settings record as it is stored now; none when none is stored or it cannot be read.
    static std::optional<PlayerData> StoredPlayerLocalConfigs();

    // Reads the offline account record once; later calls do nothing.
    static void LoadPlayerLocalData();
    // Rewrites the whole offline account record.
    static bool SavePlayerLocalData();
    // The offline account record with its operations; read first when not loaded yet.
    static OfflineStore& LocalData();
};

}  // namespace tharnvale
