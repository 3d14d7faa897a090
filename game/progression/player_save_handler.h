#pragma once
// The one road by which a character's progress is stored and read. Each operation looks at
// OFFLINE anew: offline it works on the offline account record (PlayerEntity::LocalData) and
// rewrites the record after a change; online it calls the database client through
// IPlayerSaveOnline.
//
// Delivery. Offline, a change's completion runs before the operation returns, and so do the
// answers of GetHealth, GetStatusDead, GetPosition and GetCharacterInventory; every other
// offline read answers on the main thread in a later pass of the application's queue. Online
// every answer and completion is posted to that queue, whichever thread the database client
// delivers it on, and so never runs before the operation returns; the one exception is
// SendDead's completion, handed to the client unchanged, whose caller posts its own work. A
// posted value is the one that arrived; nothing is read again when the action runs.
//
// Online without a database client nothing is stored and nothing answers (an error line
// says so), as when the client fails an operation. Offline, a change with a completion that
// does not take (no such character) or whose record cannot be rewritten ends the same way a
// failed online operation does: an error line, the disconnected state, no completion.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "game/online/player_save_online.h"

namespace tharnvale {

class PlayerSaveHandler {
public:
    using Texts = std::vector<std::string>;
    using Done = engine::Action<>;

    // True while the player plays offline; set by the login window.
    inline static bool OFFLINE = false;

    // ---- Changes without a completion ----
    static void SendBosses(const std::string& guid, const std::string& v);
    static void SendKNCP(const std::string& guid, const std::string& v);
    static void AddSpell(const std::string& guid, const std::string& serialized);
    static void AttuneSpells(const std::string& guid, const std::string& serialized);
    static void SetExp(const std::string& guid, int exp);
    static void SetGold(const std::string& guid, int gold);
    static void SendHealth(const std::string& guid, int hpp);
    static void SetLCheckPoint(const std::string& guid, int key);
    static void SetProgress(const std::string& guid, int progress);
    static void SetLvl(const std::string& guid, int level);
    static void SetFp(const std::string& guid, int freePoints);
    static void ChangeCWESlot(const std::string& guid, int slot);
    static void UploadEquiped(const std::string& guid, int slot, const std::string& itemString);
    // Logs "SENDING " and the position text. A position with a coordinate that is not finite
    // is not stored (an error line names the character).
    static void SendPosition(const std::string& guid, int sceneNumber,
                             const engine::Vector3& position);

    // ---- Changes with a completion ----
    static void UploadCharacteristics(const std::string& guid, const std::vector<int>& param,
                                      int freePoints, Done completed);
    static void SendDead(const std::string& guid, int dead, Done completed);
    // An empty completion: nothing is called.
    static void UploadInventoryItem(const std::string& guid, const std::string& uid,
                                    const std::string& itemString, Done completed = {});
    static void UploadEquiped(const std::string& guid, int slot, const std::string& itemString,
                              Done completed);
    static void RemoveFromInventorItem(const std::string& guid, const std::string& uid,
                                       Done completed);
    // Gold, inventory entries and learned spells of a purchase or a sale as one change: all of
    // it is stored or none (offline, one rewrite of the record; online, one update).
    // `completed` (may be empty) once it is stored.
    static void StoreTrade(const std::string& guid, const TradeChange& change, Done completed);
    // Makes the new character's GUID; the lobby list carries it back. When the offline
    // store refuses the character, `refused` hears why and `completed` is never called
    // (online failures go to the disconnect state, as every database failure does).
    static void CreateCharacter(const std::string& name, const std::string& wrapperData,
                                const Texts& equiped, const Texts& inventory,
                                const std::vector<int>& characteristics, int level,
                                const std::vector<int>& learnedSpells, Done completed,
                                engine::Action<const std::string&> refused = nullptr);
    static void DeleteCharacter(const std::string& guid, Done completed);
    // Loads the account's characters and rebuilds the lobby list (SetCharacters).
    static void UploadCharList(Done completed);

    // ---- Reads ----
    static void GetKNCP(const std::string& guid, engine::Action<const std::string&> res);
    static void GetBosses(const std::string& guid, engine::Action<const std::string&> res);
    static void GetSpells(const std::string& guid, engine::Action<const std::string&> res);
    static void GetAttunedSpells(const std::string& guid, engine::Action<const std::string&> res);
    static void GetCharacterName(const std::string& guid, engine::Action<const std::string&> res);
    static void GetExpFp(const std::string& guid, engine::Action<int, int> res);
    static void GetCharacterParams(const std::string& guid,
                                   engine::Action<int, const std::vector<int>&> res);
    static void GetLastCheckPoint(const std::string& guid, engine::Action<int> res);
    static void CheckProgress(const std::string& guid, engine::Action<int> res);
    static void GetGold(const std::string& guid, engine::Action<int> res);
    static void GetCWESlot(const std::string& guid, engine::Action<int> res);
    static void GetCharacterData(
        const std::string& guid,
        engine::Action<const std::string&, const Texts&, const Texts&> res);
    static void CheckCountOfCharacters(engine::Action<int64_t> res);
    // Online the stored text is parsed; a text that is not an integer answers 100 and logs.
    static void GetHealth(const std::string& guid, engine::Action<int> res);
    static void GetStatusDead(const std::string& guid, engine::Action<int> res);
    static void GetPosition(const std::string& guid, engine::Action<int, const std::string&> res);
    static void GetCharacterInventory(const std::string& guid, engine::Action<const Texts&> res);

    // ---- Defence listener of another character (online only) ----
    static void SubcribeChangeStat(const std::string& guid, RefreshDefRate refreshDefRate);
    static void UnsubcribeChangeStat(const std::string& guid);
};

}  // namespace tharnvale
