#pragma once
// The database side of the save facade: every character-record operation that
// PlayerSaveHandler (game/progression) calls while the game plays online. The realtime
// database client implements it and registers itself with SetCurrent; the facade reaches it
// through Current(). Null means no database client exists, and the game can play offline
// only.
//
// Rules every implementation keeps:
// - Operations are started on the main thread and return at once; the work runs in the
//   background.
// - A callback may run on a worker thread of the database client (most do) or on the main
//   thread, before or after the operation returns. Callers must not touch game state in a
//   callback; the facade posts each result to the main-thread queue. The one exception is
//   Dead: the facade hands its completion on unchanged, so that caller posts its own work.
// - The value a callback gets is captured when the answer arrives and handed over by
//   reference for the duration of the call only.
// - A failed operation requests the disconnected state through the main-thread queue and
//   never calls its callback; nothing is retried.
// - Reads of a key that has a default deliver the default when the key is absent (given per
//   operation below); integers are read from their decimal text.
// - Key names are those of the character node "Ch"/GUID (given per operation below).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/action.h"

namespace tharnvale {

// A listener of one character's defence values (the "SharingParams" children "0" physical
// and "1" magic). The subscriber fills all three fields before subscribing.
struct RefreshDefRate {
    std::string guid;  // the watched character; matched by UnsubcribeChangeStat
    // Called on the main thread with both entries: the one just changed and the other as last
    // received.
    engine::Action<const std::vector<int>&> NewDefRate;
    std::vector<int> newValue{0, 0};  // 0 physical, 1 magic
};

// The account's characters as the lobby lists them: five sequences in step, one entry per
// character.
struct AccountCharacterList {
    std::vector<std::string> wrapperData;           // appearance strings
    std::vector<std::string> names;                 // character names
    std::vector<std::string> keys;                  // character GUIDs
    std::vector<std::vector<std::string>> equiped;  // item strings ("-1" empty)
    std::vector<std::vector<std::string>> slotsEq;  // their slot keys "0".."12"
};

// A purchase or a sale: the character's gold after it, with the inventory entries it writes
// and removes and, for a spell, the learned list after it. Stored all or none, so that no
// failure can leave the gold paid without the goods or the goods gone without the gold.
struct TradeChange {
    int gold = 0;
    std::vector<std::pair<std::string, std::string>> inventoryWrites;  // UID, item string
    std::vector<std::string> inventoryRemovals;                        // UIDs
    std::optional<std::string> learnedSpells;                          // "gsps" text
};

class IPlayerSaveOnline {
public:
    using Texts = std::vector<std::string>;
    using Done = engine::Action<>;

    virtual ~IPlayerSaveOnline() = default;

    // The registered implementation, or null (offline only). Safe from any thread.
    static IPlayerSaveOnline* Current() { return Slot().load(std::memory_order_acquire); }
    // Registers an implementation (null unregisters). The implementation unregisters itself
    // before it is destroyed.
    static void SetCurrent(IPlayerSaveOnline* implementation) {
        Slot().store(implementation, std::memory_order_release);
    }

    // ---- Changes without a completion (one key each) ----
    virtual void SetBosses(const std::string& guid, const std::string& v) = 0;          // "bs"
    virtual void SetKNCP(const std::string& guid, const std::string& v) = 0;            // "kncp"
    virtual void AddSpell(const std::string& guid, const std::string& serialized) = 0;  // "gsps"
    virtual void AttuneSpells(const std::string& guid,
                              const std::string& serialized) = 0;  // "atnsps"
    // The integers below are stored as their decimal text.
    virtual void SetExp(const std::string& guid, int newExp) = 0;             // "Exp"
    virtual void SetGold(const std::string& guid, int newGold) = 0;           // "chGold"
    virtual void SendHealth(const std::string& guid, int hpp) = 0;            // "hpp"
    virtual void SetLCheckPoint(const std::string& guid, int newlstchk) = 0;  // "LC"
    virtual void SetProgress(const std::string& guid, int newprog) = 0;       // "pg"
    virtual void SetLvl(const std::string& guid, int newLvl) = 0;             // "Level"
    virtual void SetFp(const std::string& guid, int newfp) = 0;               // "Fp"
    virtual void ChangeCWESlot(const std::string& guid, int index) = 0;       // "CWSlot"
    // "scene", then, only once that write succeeded, "pos".
    virtual void SendPosition(const std::string& guid, int sceneNumber,
                              const std::string& posString) = 0;

    // ---- Changes with a completion ----
    // "Equiped"/slot = the item string or "-1". `success` may be empty: then nothing is called.
    virtual void UploadEquiped(const std::string& guid, int slot, const std::string& itemString,
                               Done success) = 0;
    // "Inventory"/UID = the item string (added or replaced). `success` may be empty.
    virtual void UploadInventoryItem(const std::string& guid, const std::string& uid,
                                     const std::string& itemString, Done success) = 0;
    // Removes "Inventory"/UID; `completed` once removed.
    virtual void RemoveFromInventorItem(const std::string& guid, const std::string& uid,
                                        Done completed) = 0;
    // "Characteristics"/i = param[i] (numbers) and "Fp" in one update; `completed` after it.
    virtual void UploadCharacteristics(const std::string& guid, const std::vector<int>& param,
                                       int fp, Done completed) = 0;
    // "chGold", the "Inventory"/UID entries and "gsps" of the change in one update;
    // `completed` after it.
    virtual void StoreTrade(const std::string& guid, const TradeChange& change, Done completed) = 0;
    // "dead" = the decimal text of v; `success` after the write, on the client's thread.
    virtual void Dead(const std::string& guid, int v, Done success) = 0;
    // The account's list entry, the name and every key of a new character node; `completed`
    // when the node is written. `equipedData` holds thirteen item strings in slot order ("-1"
    // empty), `inv` the starting inventory's item strings.
    virtual void CreateCharacter(const std::string& guid, const std::string& charName,
                                 const std::string& charWrapData, const Texts& equipedData,
                                 const Texts& inv, const std::vector<int>& param, int lvl,
                                 const std::vector<int>& learnedSpells, Done completed) = 0;
    // Removes the account's list entry and the whole character node; `completed` after both.
    virtual void DeleteCharacter(const std::string& guid, Done completed) = 0;
    // Loads the account's character list and every listed character's data; `loaded` gets
    // the whole list once (an empty one for an account without characters).
    virtual void UploadCharList(engine::Action<const AccountCharacterList&> loaded) = 0;

    // ---- Reads ----
    virtual void GetKNCP(const std::string& guid,
                         engine::Action<const std::string&> res) = 0;  // "kncp"
    virtual void GetBosses(const std::string& guid,
                           engine::Action<const std::string&> res) = 0;  // "bs"
    // "gsps"; "" when absent.
    virtual void GetSpells(const std::string& guid, engine::Action<const std::string&> spells) = 0;
    // "atnsps"; "" when absent.
    virtual void GetAttunedSpells(const std::string& guid,
                                  engine::Action<const std::string&> spells) = 0;
    virtual void GetCharacterName(const std::string& guid,
                                  engine::Action<const std::string&> charName) = 0;
    // "Exp" and "Fp".
    virtual void GetExpFp(const std::string& guid, engine::Action<int, int> expfp) = 0;
    // "Level" and the "Characteristics" values in numeric key order (empty when absent).
    virtual void GetCharacterParams(const std::string& guid,
                                    engine::Action<int, const std::vector<int>&> params) = 0;
    virtual void GetLastCheckPoint(const std::string& guid, engine::Action<int> chkpk) = 0;  // "LC"
    virtual void CheckProgress(const std::string& guid, engine::Action<int> pgst) = 0;       // "pg"
    virtual void GetGold(const std::string& guid, engine::Action<int> chGold) = 0;     // 0 absent
    virtual void GetCWESlot(const std::string& guid, engine::Action<int> indCWE) = 0;  // 10 absent
    // "CharacterWrapperData", then the "Equiped" values with their keys, in the same order.
    virtual void GetCharacterData(
        const std::string& guid,
        engine::Action<const std::string&, const Texts&, const Texts&> charInfo) = 0;
    // The number of the account's characters.
    virtual void CheckCountOfCharacters(engine::Action<int64_t> count) = 0;
    // "hpp" as stored text; "100" when absent. The facade parses it.
    virtual void GetHealth(const std::string& guid, engine::Action<const std::string&> res) = 0;
    // "dead"; -1 when absent.
    virtual void GetStatusDead(const std::string& guid, engine::Action<int> status) = 0;
    // "scene" as an integer and the "pos" text.
    virtual void GetPosition(const std::string& guid,
                             engine::Action<int, const std::string&> result) = 0;
    // The inventory's item strings without the reserved entry, in the client's order.
    virtual void GetCharacterInventory(const std::string& guid,
                                       engine::Action<const Texts&> inventory) = 0;

    // ---- Defence listener of another character ----
    virtual void SubcribeChangeStat(const std::string& guid, RefreshDefRate refreshDefRate) = 0;
    // The first subscription of that GUID ends; none: nothing.
    virtual void UnsubcribeChangeStat(const std::string& guid) = 0;

private:
    static std::atomic<IPlayerSaveOnline*>& Slot() {
        static std::atomic<IPlayerSaveOnline*> current{nullptr};
        return current;
    }
};

}  // namespace tharnvale
