#pragma once
// The live progress of the player's current character and every operation that changes it:
// equipment with the shield rule, inventory, gold, consumables, enchanting, experience,
// characteristics, spells, check points, position, health, death, the lobby's character
// list, creation, and the load chain that fills the record on world entry.
//
// Every operation runs on the main thread on PlayerEntity::CurrentCharacter and its
// calculator, shows changes on the body through PlayerCharacterLink and stores them through
// PlayerSaveHandler under the current character's id. Operations that take `inGame` store
// changes and touch stat bonuses only when it is true (false dresses preview bodies and
// rebuilds the body after a load).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/data/calculator/character_calculator.h"
#include "game/data/model/char_info.h"
#include "game/data/model/teleport_point.h"

namespace tharnvale {

class MetaItemStorage;

class PlayerEntityOperator {
public:
    using Texts = std::vector<std::string>;

    // ---- State ----
    inline static std::vector<CharInfo> tempCharsInfo;
    inline static int lastSelectedClass = 0;
    inline static engine::Event<> CurrentWeaponChanged;
    inline static engine::Event<> GoldChanged;
    inline static engine::Event<int> GoldChangedVal;
    inline static engine::Event<> InventoryChanged;
    inline static engine::Event<> SpellsAdded;
    inline static engine::Event<> SpellsAttuned;
    inline static engine::Event<> LevelChanged;
    inline static engine::Event<> ExpChanged;
    inline static std::string getCExp;
    inline static float percentExp = 0;
    inline static int Progress = 1;
    inline static int lstCheckPoint = 999;
    inline static std::vector<int> weKnowCP;
    inline static std::vector<int> weKnowBossProgress;
    inline static int activeScene = 0;
    inline static bool FirstPlay = true;
    inline static bool IsJoined = false;
    inline static bool IsNet = false;
    inline static engine::Action<> hotodo;
    inline static int checkSum = 0;
    inline static int CurrentHealthPercent = 0;
    inline static bool shieldStatAdded = false;

    static constexpr int LevelCap = 79;

    // ---- Accessors ----
    static const std::string& MainCharacterGUID();
    static CharInfo& CurrentCharacter();
    static CharacterCalculator& CharacterCalcr();
    // Slot 5 holds an item and the weapon in hand carries the mark that allows a shield.
    static bool CanBlockShield();
    // The item definitions the operations read (an empty storage before the game data).
    static const MetaItemStorage& Items();

    // ---- Equipment ----
    static void SetItem(std::optional<ItemContainer> item, bool inGame);
    static void SetWear(ItemContainer item, bool inGame);
    static void SetJewerly(ItemContainer item, int slotIndex);
    static void SetWeaponToSlot(ItemContainer weapon, int slotIndex);
    static void SetWeaponFromCWSlot(int index, bool inGame);
    static void WantSwapWeapon();
    static void UnequipItem(int slotNumber);
    static void UnequipItem(std::optional<ItemContainer> item);
    static void ClearEquiped();
    static void ReCalculateFullEquiped();

    // ---- Inventory and economy ----
    static void AddItemInInventory(std::uint32_t metaId, int state, int count, bool inGame);
    static void AddItemsInInventory(const std::vector<std::uint32_t>& metaIds,
                                    const std::vector<int>& states, const std::vector<int>& counts);
    static void AddItemsInInventory(const std::vector<std::uint32_t>& metaIds,
                                    const std::vector<int>& counts);
    static void ReturnToInventory(std::optional<ItemContainer> item);
    static void RemoveFromInventory(std::optional<ItemContainer> item, engine::Action<> completed);
    static void UploadInventoryItem(std::optional<ItemContainer> item, engine::Action<> success);
    static int CheckConsume(std::uint32_t consumeId);
    static void PayConsumeItem(std::uint32_t consumeId, int cratnost, bool ingame);
    static void PayConsumeItem(std::uint32_t consumeId, int count, int cratnost, bool ingame);
    static void PayConsumeItem(const std::string& uid, int count, engine::Action<> payed);
    static void RemoveGold(int price);
    static void AddGold(int newGold);
    static void TryEnchant(ItemContainer item, engine::Action<bool> success);
    static void CalculateEnchantEquiped(ItemContainer& item, bool random);
    static void CalculateEnchantInventory(ItemContainer& item, bool random);
    static void UploadEquipedItem(std::optional<ItemContainer> item, int slot,
                                  engine::Action<> success);

    // ---- Trade (operator_trade.cpp) ----
    // A purchase or a sale changes the gold and the goods in memory together and stores them
    // as one change (PlayerSaveHandler::StoreTrade), so that no failure between two stores
    // leaves one without the other. Sums are computed wide and the gold stays in its range.
    // Each answers false, changes nothing and logs why when it cannot take place.
    //
    // `count` pieces of item `metaId` at `state` for `price` gold each: refused when the gold
    // does not cover the sum, the count is below 1 or no definition has the id. A stackable
    // item joins the first stack of its id.
    static bool BuyItem(std::uint32_t metaId, int state, int count, int price);
    // `count` pieces of the inventory stack with that UID for `goldEach` gold a piece: a count
    // below the stack's leaves the rest, the whole stack or more removes it (and is paid for
    // the pieces held); a count of 0 sells nothing and stores the stack again. `stored` runs
    // once the change is stored.
    static bool SellItem(const std::string& uid, int count, int goldEach, engine::Action<> stored);
    // Learns the spell for `price` gold: refused when the gold does not cover it or the spell
    // is learned already. Raises GoldChanged; the shop raises SpellsAdded itself.
    static bool BuySpell(int metaSpellId, int price);

    // ---- Experience, characteristics, spells ----
    static void AddExp(std::uint32_t exp, bool submit);
    static void AddFp(int newpnt);
    static CharCharacteristics GetCharacteristics();
    static CharCharacteristics GetClearedCharacteristics();
    static void SetNewStats(const CharCharacteristics& characteristics, int pnts);
    static void SetChrParams(const CharCharacteristics& characteristics);
    static void AddSpell(int metaSpellId);
    static void AttuneSpell(int slot, int metaSpellId);
    static void ExecuteSpell(int id);

    // ---- Check points, bosses, progress ----
    static void SetKnowCp(const std::string& text);
    static void SetKnowBosses(const std::string& text);
    static std::string MakeSerializedKNCP(int nwCP);
    static std::string MakeSerializedBS(int nwCP);
    static void CheckSendKcps(int key);
    static void SendBosses(int key);
    static std::vector<std::optional<TeleportPointData>> CollectTPData();
    static void SetLstChkPoint(int key);
    static void SetProgress(int progress);

    // ---- Position, health, death ----
    static void SendPosition(const engine::Vector3& position);
    static void SendHealth(int percent);
    static void GetHealth(engine::Action<float> result);
    static void SendDead(int dead, engine::Action<> succes);
    static void GetStatusDead(engine::Action<int> result);
    static void GetPosition(engine::Action<int, const std::string&> result);
    static void DeathPenalty();

    // ---- The lobby's character list ----
    static void SetCharacters(const Texts& wrapperData, const Texts& names, const Texts& guids,
                              const std::vector<Texts>& equiped, const std::vector<Texts>& slots);
    static std::string GetNameOfCharacter(int index);
    static Texts GetNameOfCharacters();
    static void GetNameGUIDOfCharacters(Texts& names, Texts& guids);
    static void SelectCharacterByGuid(const std::string& guid);
    static void SelectCharacterByIndex(int index);
    static void Clear();

    // ---- Creation ----
    static void ResetCharInfo();
    static void ApplyClassIndex(int newclass);
    static void UnEquipEquipedLocalPreview();
    static void CreateCharacter(const std::string& name);
    // As above; `refused` hears why when the character is not made (no class chosen, no
    // preview, or the store refuses it), and the lobby is then not requested.
    static void CreateCharacter(const std::string& name,
                                engine::Action<const std::string&> refused);
    static Texts SerializeFullEquiped();
    static Texts SerializeInventory();
    static void Created();
    static void ShowHelmet();
    static void HideHelmet();
    static std::optional<CharacterWrapperData> GetCurrentCharacterWrapper();

    // ---- World entry ----
    static void UploadFull(engine::Action<> uploaded);
    static void DetermineQueue(int n);
    static void REBUILDCharacter();
    static void ReEquipEquiped(bool ingame);

    // ---- Draws ----
    // The enchant draw, uniform in [0, 1]; and a fresh item id. Tests set their own.
    inline static std::function<float()> RandomValue;
    inline static std::function<std::string()> NewItemUID;
    // A UID that no item of the current character holds.
    static std::string FreshUID();

private:
    static void LoadChainRead(int row, std::uint64_t generation);
    inline static std::uint64_t chainGeneration_ = 0;
};

}  // namespace tharnvale
