/*
 * Keeps the offline account record in memory and reads or changes its characters by GUID. Load
 * decodes the stored text into the record and Save encodes the whole record back; creating and
 * deleting characters changes only the copy in memory until then. Reads pass their result to a
 * callback, which is not called when the character is unknown, while writes return false. The
 * character list and the account's list of names describe the same characters, so creation and
 * deletion change both.
 */
#include "game/progression/offline_store.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/store/prefs.h"
#include "game/base/sh.h"
#include "game/progression/record_codec.h"
#include "game/progression/unreadable_record.h"

namespace tharnvale {
namespace {

using engine::Log;
using engine::NumberText;

std::string Decimal(int value) {
    return NumberText::FormatInt(value);
}

// The slot and field name serve the log message only. Bad text counts as 0 for this read and stays
// in the record as it was.
int ParseDecimal(const CharacterSlot& slot, std::string_view field, const std::string& text) {
    if (const std::optional<int> value = NumberText::ParseInt32(text)) return *value;
    Log::Error("Offline store: character " + slot.key + " holds '" + text + "' in " +
               std::string(field) + ", not a decimal integer; read as 0");
    return 0;
}

// Keeps the list's order, which matters for equipment, where the position is the slot number.
std::vector<std::string> Values(const std::vector<KeyValSlot>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const KeyValSlot& entry : entries) out.push_back(entry.value);
    return out;
}

}  // namespace

OfflineStore OfflineStore::Load(engine::Prefs* prefs) {
    const std::string_view key = SH::ApplicationString::PrefsKeyPD;
    // With no stored record, or no prefs at all, the store starts with a default record and works
    // in memory.
    if (!prefs || !prefs->HasKey(key)) return OfflineStore(prefs);
    // Held on to so that the very text that fails to decode can be set aside below.
    const std::string text = prefs->GetString(key);
    std::string reason;
    if (std::optional<AccountData> record = DecodeAccountRecord(text, &reason))
        return OfflineStore(prefs, std::move(*record));

    OfflineStore store(prefs);
    const std::string backup = KeepUnreadableRecord(*prefs, key, text);
    if (backup.empty()) {
        // The unreadable text is still the only copy of the player's characters, and a save under
        // the same key would overwrite it; this flag makes Save refuse.
        store.canSave_ = false;
        Log::Error("The offline characters could not be read (" + reason +
                   ") and could not be set aside; nothing will be saved offline this run, so "
                   "the stored record stays as it is");
    } else {
        Log::Error("The offline characters could not be read (" + reason +
                   "); the record is "
                   "kept under '" +
                   backup + "' and a new offline record is used");
    }
    return store;
}

OfflineStore::OfflineStore(engine::Prefs* prefs, AccountData record)
    : prefs_(prefs), record_(std::move(record)) {}

bool OfflineStore::Save() {
    if (!canSave_) {
        Log::Error("Offline record not saved: the stored record could not be read or set aside");
        return false;
    }
    // Having nowhere to store is not a failure: a store without prefs reports success and lives in
    // memory only.
    if (!prefs_) return true;
    if (prefs_->SetString(SH::ApplicationString::PrefsKeyPD, EncodeAccountRecord(record_)))
        return true;
    Log::Error("Offline record could not be stored");
    return false;
}

// The first match wins, so GUIDs must be unique. The pointer leads into the vector, and creating
// or deleting a character can invalidate it; look the character up again instead of keeping it.
CharacterSlot* OfflineStore::FindEquilCharSlot(std::string_view key) {
    auto it = std::find_if(record_.CharacterSlots.begin(), record_.CharacterSlots.end(),
                           [key](const CharacterSlot& slot) { return slot.key == key; });
    return it == record_.CharacterSlots.end() ? nullptr : &*it;
}

const CharacterSlot* OfflineStore::FindEquilCharSlot(std::string_view key) const {
    // Casting const away is sound because the other overload changes nothing itself; it only
    // returns a pointer that could be written through, and const is put back on return.
    return const_cast<OfflineStore*>(this)->FindEquilCharSlot(key);
}

// Lookup for writes: the operation name goes into the warning, and a null result makes the caller
// return false.
CharacterSlot* OfflineStore::WriteSlot(std::string_view operation, std::string_view guid) {
    CharacterSlot* slot = FindEquilCharSlot(guid);
    if (!slot)
        Log::Warning("Offline store: " + std::string(operation) + " for character '" +
                     std::string(guid) + "', which is not stored; nothing changed");
    return slot;
}

// Lookup for reads. On null the caller returns without calling its answer, so code waiting for an
// answer must be ready for none to come.
const CharacterSlot* OfflineStore::ReadSlot(std::string_view operation,
                                            std::string_view guid) const {
    const CharacterSlot* slot = FindEquilCharSlot(guid);
    if (!slot)
        Log::Warning("Offline store: " + std::string(operation) + " for character '" +
                     std::string(guid) + "', which is not stored; no answer");
    return slot;
}

// Writes.

bool OfflineStore::SetBosses(std::string_view guid, const std::string& v) {
    // The member pointer picks the field, which lets one WriteField serve text fields such as this
    // one and the number fields hp and dead.
    return WriteField("SetBosses", guid, &CharacterSlot::bosses, v);
}

bool OfflineStore::SetKNCP(std::string_view guid, const std::string& v) {
    return WriteField("SetKNCP", guid, &CharacterSlot::kncp, v);
}

bool OfflineStore::UploadCharacteristics(std::string_view guid, const std::vector<int>& parameters,
                                         int pnts) {
    CharacterSlot* slot = WriteSlot("UploadCharacteristics", guid);
    if (!slot) return false;
    // The whole list is replaced, whatever its length. The free points are set in the same call so
    // that the two stay in step.
    slot->Characteristics = parameters;
    slot->Fp = Decimal(pnts);
    return true;
}

bool OfflineStore::AddSpell(std::string_view guid, const std::string& serialized) {
    // Takes the full learned list and not just the new spell: with 4 and 9 known and 12 added, the
    // text is "4,9,12", the form JoinIds gives at creation.
    return WriteField("AddSpell", guid, &CharacterSlot::gsps, serialized);
}

bool OfflineStore::AttuneSpells(std::string_view guid, const std::string& serialized) {
    return WriteField("AttuneSpells", guid, &CharacterSlot::atnsps, serialized);
}

bool OfflineStore::SetExp(std::string_view guid, const std::string& serialized) {
    return WriteField("SetExp", guid, &CharacterSlot::Exp, serialized);
}

bool OfflineStore::SetGold(std::string_view guid, const std::string& serialized) {
    return WriteField("SetGold", guid, &CharacterSlot::chGold, serialized);
}

bool OfflineStore::SendHealth(std::string_view guid, int hpp) {
    // Health is a number in the record, so it goes in without the Decimal step that the text
    // fields need.
    return WriteField("SendHealth", guid, &CharacterSlot::hp, hpp);
}

bool OfflineStore::Dead(std::string_view guid, int v) {
    return WriteField("Dead", guid, &CharacterSlot::dead, v);
}

bool OfflineStore::Position(std::string_view guid, int sceneNumber, const std::string& position) {
    CharacterSlot* slot = WriteSlot("Position", guid);
    if (!slot) return false;
    // Scene and position are written together, since the position belongs to that scene;
    // GetPosition returns them as a pair too.
    slot->scene = sceneNumber;
    slot->pos = position;
    return true;
}

bool OfflineStore::SetLCheckPoint(std::string_view guid, int np) {
    // Kept as text: checkpoint 3 is passed on as "3", and GetLastCheckPoint parses it back.
    return WriteField("SetLCheckPoint", guid, &CharacterSlot::LC, Decimal(np));
}

bool OfflineStore::SetProgress(std::string_view guid, int np) {
    return WriteField("SetProgress", guid, &CharacterSlot::pg, Decimal(np));
}

bool OfflineStore::SetLvl(std::string_view guid, int level) {
    return WriteField("SetLvl", guid, &CharacterSlot::Level, Decimal(level));
}

bool OfflineStore::SetFp(std::string_view guid, int freePoints) {
    return WriteField("SetFp", guid, &CharacterSlot::Fp, Decimal(freePoints));
}

bool OfflineStore::ChangeCWESlot(std::string_view guid, int slotIndex) {
    return WriteField("ChangeCWESlot", guid, &CharacterSlot::CWSlot, Decimal(slotIndex));
}

bool OfflineStore::UploadEquiped(std::string_view guid, int slotIndex, const std::string& v) {
    CharacterSlot* slot = WriteSlot("UploadEquiped", guid);
    if (!slot) return false;
    // The limit is this character's own list. One made by BuildCharacterSlot has thirteen entries,
    // so 0 to 12 pass, while -1 and 13 are refused.
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= slot->Equiped.size()) {
        Log::Error("Offline store: UploadEquiped for character " + slot->key + " to slot " +
                   Decimal(slotIndex) + ", which it does not have; nothing changed");
        return false;
    }
    // Only the item string changes; the key stays the slot number written at creation.
    slot->Equiped[static_cast<size_t>(slotIndex)].value = v;
    return true;
}

bool OfflineStore::UploadInventoryItem(std::string_view guid, const std::string& uID,
                                       const std::string& v) {
    CharacterSlot* slot = WriteSlot("UploadInventoryItem", guid);
    if (!slot) return false;
    // An item already held under this id is replaced where it stands, and a new one goes to the
    // end. The id is not compared with the one inside the item string, so the caller must pass a
    // matching pair.
    auto it = std::find_if(slot->Inventory.begin(), slot->Inventory.end(),
                           [&uID](const KeyValSlot& entry) { return entry.key == uID; });
    if (it != slot->Inventory.end()) {
        it->value = v;
        Log::Debug("founded");
    } else {
        slot->Inventory.push_back({uID, v});
        Log::Info("added as new");
    }
    return true;
}

bool OfflineStore::RemoveFromInventorItem(std::string_view guid, const std::string& uID) {
    CharacterSlot* slot = WriteSlot("RemoveFromInventorItem", guid);
    if (!slot) return false;
    auto it = std::find_if(slot->Inventory.begin(), slot->Inventory.end(),
                           [&uID](const KeyValSlot& entry) { return entry.key == uID; });
    // An item that is not there still counts as success, so a repeated removal does no harm; false
    // means only that the character is unknown.
    if (it != slot->Inventory.end()) slot->Inventory.erase(it);
    return true;
}

// Reads.

void OfflineStore::GetBosses(std::string_view guid,
                             const Answer<const std::string&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetBosses", guid)) answer(slot->bosses);
}

void OfflineStore::GetKNCP(std::string_view guid, const Answer<const std::string&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetKNCP", guid)) answer(slot->kncp);
}

void OfflineStore::GetSpells(std::string_view guid,
                             const Answer<const std::string&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetSpells", guid)) answer(slot->gsps);
}

void OfflineStore::GetAttunedSpells(std::string_view guid,
                                    const Answer<const std::string&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetAttunedSpells", guid)) answer(slot->atnsps);
}

void OfflineStore::GetCharacterName(std::string_view guid,
                                    const Answer<const std::string&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetCharacterName", guid)) answer(slot->CharacterName);
}

void OfflineStore::GetExpFp(std::string_view guid, const Answer<int, int>& answer) const {
    // Each text is parsed on its own, so an unreadable Exp comes back as 0 while Fp still arrives
    // as stored.
    if (const CharacterSlot* slot = ReadSlot("GetExpFp", guid))
        answer(ParseDecimal(*slot, "Exp", slot->Exp), ParseDecimal(*slot, "Fp", slot->Fp));
}

void OfflineStore::GetCharacterParams(std::string_view guid,
                                      const Answer<int, const std::vector<int>&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetCharacterParams", guid))
        answer(ParseDecimal(*slot, "Level", slot->Level), slot->Characteristics);
}

void OfflineStore::GetLastCheckPoint(std::string_view guid, const Answer<int>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetLastCheckPoint", guid))
        answer(ParseDecimal(*slot, "LC", slot->LC));
}

void OfflineStore::CheckProgress(std::string_view guid, const Answer<int>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("CheckProgress", guid))
        answer(ParseDecimal(*slot, "pg", slot->pg));
}

void OfflineStore::GetGold(std::string_view guid, const Answer<int>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetGold", guid))
        answer(ParseDecimal(*slot, "chGold", slot->chGold));
}

void OfflineStore::GetCWESlot(std::string_view guid, const Answer<int>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetCWESlot", guid))
        answer(ParseDecimal(*slot, "CWSlot", slot->CWSlot));
}

void OfflineStore::GetHealth(std::string_view guid, const Answer<int>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetHealth", guid)) answer(slot->hp);
}

void OfflineStore::GetStatusDead(std::string_view guid, const Answer<int>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetStatusDead", guid)) answer(slot->dead);
}

void OfflineStore::GetPosition(std::string_view guid,
                               const Answer<int, const std::string&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetPosition", guid)) answer(slot->scene, slot->pos);
}

void OfflineStore::GetCharacterInventory(std::string_view guid,
                                         const Answer<const Texts&>& answer) const {
    const CharacterSlot* slot = ReadSlot("GetCharacterInventory", guid);
    if (!slot) return;
    Texts items;
    bool reservedSkipped = false;
    for (const KeyValSlot& entry : slot->Inventory) {
        // Skips the first reserved entry only. Characters made by BuildCharacterSlot have none,
        // since it clears the default one, and for them the flag stays false.
        if (!reservedSkipped && entry.key == SH::NetRootPath::Reserved) {
            reservedSkipped = true;
            continue;
        }
        items.push_back(entry.value);
    }
    // An empty inventory still answers, with an empty list; only an unknown character gives no
    // answer.
    answer(items);
}

void OfflineStore::GetCharacterData(
    std::string_view guid,
    const Answer<const std::string&, const Texts&, const Texts&>& answer) const {
    if (const CharacterSlot* slot = ReadSlot("GetCharacterData", guid))
        answer(slot->CharacterWrapperData, Values(slot->Equiped), slot->slotsEq);
}

// Account-wide.

void OfflineStore::CheckCountOfCharacters(const Answer<int64_t>& answer) const {
    // Counts the characters and not AccountSlots, which opens with the reserved entry: after two
    // creations in a new record that list has three entries, and the answer is 2.
    answer(static_cast<int64_t>(record_.CharacterSlots.size()));
}

bool OfflineStore::CreateCharacter(const CharacterCreation& creation) {
    // Lookups stop at the first match, so a second character with the same GUID could never be
    // reached.
    if (FindEquilCharSlot(creation.guid)) {
        Log::Error("Offline store: a character " + creation.guid +
                   " is already stored; not created again");
        return false;
    }
    std::string reason;
    // Built before either list is touched, so a refused creation leaves the record unchanged.
    std::optional<CharacterSlot> slot = BuildCharacterSlot(creation, &reason);
    if (!slot) {
        Log::Error("Offline store: character " + creation.guid + " not created: " + reason);
        return false;
    }
    // Must come before the next line, which moves the slot away together with its name.
    record_.AccountSlots.push_back({creation.guid, slot->CharacterName});
    record_.CharacterSlots.push_back(std::move(*slot));
    return true;
}

bool OfflineStore::DeleteCharacter(std::string_view guid) {
    // Searches here instead of through FindEquilCharSlot because erase needs an iterator.
    auto slot = std::find_if(record_.CharacterSlots.begin(), record_.CharacterSlots.end(),
                             [guid](const CharacterSlot& s) { return s.key == guid; });
    if (slot == record_.CharacterSlots.end()) {
        Log::Warning("Offline store: DeleteCharacter for character '" + std::string(guid) +
                     "', which is not stored; nothing changed");
        return false;
    }
    // The GUID is used again below, so the view passed in must not point into the slot erased
    // here.
    record_.CharacterSlots.erase(slot);
    auto entry = std::find_if(record_.AccountSlots.begin(), record_.AccountSlots.end(),
                              [guid](const KeyValSlot& e) { return e.key == guid; });
    // A character missing from the account list is tolerated; the deletion still counts as done.
    if (entry != record_.AccountSlots.end()) record_.AccountSlots.erase(entry);
    return true;
}

CharacterListing OfflineStore::UploadCharList() const {
    CharacterListing list;
    // Fills five parallel lists in which one index means one character, in creation order. Each
    // pass must add exactly one entry to every list, or names, keys and equipment would no longer
    // line up.
    for (const CharacterSlot& slot : record_.CharacterSlots) {
        list.wrapperData.push_back(slot.CharacterWrapperData);
        list.names.push_back(slot.CharacterName);
        list.keys.push_back(slot.key);
        list.equiped.push_back(Values(slot.Equiped));
        list.slotsEq.push_back(slot.slotsEq);
    }
    return list;
}

}  // namespace tharnvale
