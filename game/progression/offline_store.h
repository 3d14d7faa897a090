#pragma once
// The offline store: the account record of a player who plays offline, with every
// per-character read and write on it.
//
// Operations take the character's GUID first and work on the first stored character with
// exactly that key. Writes change the record in memory only; Save() then rewrites the whole
// record under "PlayerDataVELKOR". Reads answer at once, on the caller's thread. A GUID that
// no stored character has changes nothing, answers nothing and logs a warning.
//
// Decimal text fields are written and read culture-free; a stored text that is not a
// decimal integer reads as 0 with an error line naming the character and the field.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/action.h"
#include "game/progression/account_data.h"
#include "game/progression/character_creation.h"

namespace engine {
class Prefs;
}

namespace tharnvale {

// The offline lobby list: five parallel sequences, one entry per stored character in
// stored order.
struct CharacterListing {
    std::vector<std::string> wrapperData;
    std::vector<std::string> names;
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> equiped;
    std::vector<std::vector<std::string>> slotsEq;
};

class OfflineStore {
public:
    template <class... A>
    using Answer = engine::Action<A...>;
    using Texts = std::vector<std::string>;

    // The record stored in `prefs` (a new one when the key is absent). A stored text that
    // cannot be read is copied to a backup key and reported in the log, and the store
    // starts from a new record; when the copy cannot be written the store refuses to save,
    // so the unreadable text is never overwritten. Null prefs keep everything in memory.
    static OfflineStore Load(engine::Prefs* prefs);
    explicit OfflineStore(engine::Prefs* prefs, AccountData record = {});

    // Rewrites the whole record; false (and an error line) when it could not be stored.
    bool Save();
    bool canSave() const { return canSave_; }
    const AccountData& record() const { return record_; }

    // Per-character writes: true when a stored character took the change.
    bool SetBosses(std::string_view guid, const std::string& v);
    bool SetKNCP(std::string_view guid, const std::string& v);
    bool UploadCharacteristics(std::string_view guid, const std::vector<int>& parameters, int pnts);
    bool AddSpell(std::string_view guid, const std::string& serialized);
    bool AttuneSpells(std::string_view guid, const std::string& serialized);
    bool SetExp(std::string_view guid, const std::string& serialized);
    bool SetGold(std::string_view guid, const std::string& serialized);
    bool SendHealth(std::string_view guid, int hpp);
    bool Dead(std::string_view guid, int v);
    bool Position(std::string_view guid, int sceneNumber, const std::string& position);
    bool SetLCheckPoint(std::string_view guid, int np);
    bool SetProgress(std::string_view guid, int np);
    bool SetLvl(std::string_view guid, int level);
    bool SetFp(std::string_view guid, int freePoints);
    bool ChangeCWESlot(std::string_view guid, int slot);
    // Slot 0..12; another slot changes nothing and logs an error.
    bool UploadEquiped(std::string_view guid, int slot, const std::string& v);
    // Replaces the value of the first entry with that unique id in place, else appends.
    bool UploadInventoryItem(std::string_view guid, const std::string& uID, const std::string& v);
    // Removes the first entry with that unique id; none: nothing changes.
    bool RemoveFromInventorItem(std::string_view guid, const std::string& uID);

    // Per-character reads.
    void GetBosses(std::string_view guid, const Answer<const std::string&>& answer) const;
    void GetKNCP(std::string_view guid, const Answer<const std::string&>& answer) const;
    void GetSpells(std::string_view guid, const Answer<const std::string&>& answer) const;
    void GetAttunedSpells(std::string_view guid, const Answer<const std::string&>& answer) const;
    void GetCharacterName(std::string_view guid, const Answer<const std::string&>& answer) const;
    void GetExpFp(std::string_view guid, const Answer<int, int>& answer) const;
    void GetCharacterParams(std::string_view guid,
                            const Answer<int, const std::vector<int>&>& answer) const;
    void GetLastCheckPoint(std::string_view guid, const Answer<int>& answer) const;
    void CheckProgress(std::string_view guid, const Answer<int>& answer) const;
    void GetGold(std::string_view guid, const Answer<int>& answer) const;
    void GetCWESlot(std::string_view guid, const Answer<int>& answer) const;
    void GetHealth(std::string_view guid, const Answer<int>& answer) const;
    void GetStatusDead(std::string_view guid, const Answer<int>& answer) const;
    void GetPosition(std::string_view guid, const Answer<int, const std::string&>& answer) const;
    // The inventory's item strings in stored order, without the first reserved entry.
    void GetCharacterInventory(std::string_view guid, const Answer<const Texts&>& answer) const;
    // The appearance string, the thirteen equipment values and the slot keys "0".."12".
    void GetCharacterData(
        std::string_view guid,
        const Answer<const std::string&, const Texts&, const Texts&>& answer) const;

    // Account-wide.
    void CheckCountOfCharacters(const Answer<int64_t>& answer) const;
    // Appends the character; a refused creation (see BuildCharacterSlot) or a GUID already
    // stored changes nothing and logs an error.
    // False, with the reason in `reason` when asked, for a character it does not store.
    bool CreateCharacter(const CharacterCreation& creation, std::string* reason = nullptr);
    // Removes the character and its account entry; the others keep their order.
    bool DeleteCharacter(std::string_view guid);
    CharacterListing UploadCharList() const;

private:
    CharacterSlot* FindEquilCharSlot(std::string_view key);
    const CharacterSlot* FindEquilCharSlot(std::string_view key) const;
    CharacterSlot* WriteSlot(std::string_view operation, std::string_view guid);
    const CharacterSlot* ReadSlot(std::string_view operation, std::string_view guid) const;
    // The one-field writes: the value goes to that field of the stored character.
    template <class T>
    bool WriteField(std::string_view operation, std::string_view guid, T CharacterSlot::*field,
                    T value) {
        CharacterSlot* slot = WriteSlot(operation, guid);
        if (slot) slot->*field = std::move(value);
        return slot != nullptr;
    }

    engine::Prefs* prefs_;
    AccountData record_;
    bool canSave_ = true;
};

}  // namespace tharnvale
