/*
 * Routes each change and read of a stored character to the offline record or to the database
 * client, chosen by OFFLINE at every call. An offline change alters the record in memory and then
 * rewrites all of it, and its completion runs before the call returns. Online, the client gets the
 * request and its answers are mostly wrapped by Posted, which carries them from the client's
 * worker to the main thread. Without a client the request is logged and dropped, and its callback
 * does not run.
 */
#include "game/progression/player_save_handler.h"

#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/text/guid.h"
#include "engine/core/text/number_text.h"
#include "game/base/application.h"
#include "game/base/game_states.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/save_formats.h"

namespace tharnvale {

namespace {

using engine::Log;

OfflineStore& Local() {
    return PlayerEntity::LocalData();
}

// Rewrites the whole offline record after a change that took; true when both held.
bool Rewrite(bool changed) {
    // A refused change skips the write. When the write itself fails, the change is still in
    // memory, and the next rewrite that succeeds stores it too, as the record is written whole.
    return changed && PlayerEntity::SavePlayerLocalData();
}

// An offline change with a completion that did not take, or whose record could not be
// rewritten, ends as a failed online operation does: the completion is not called, and the
// game leaves for the disconnected state, which takes the player back to the login screen.
void Completed(bool stored, std::string_view operation, const engine::Action<>& completed) {
    // The completion runs directly, inside the caller's own call, so whatever it uses must be
    // ready before the change is asked for. An empty one is allowed.
    if (stored) {
        if (completed) completed();
        return;
    }
    Log::Error("Offline record: " + std::string(operation) + " was not stored");
    IApplication::Post(
        [] { IApplication::Current().AddNextState(GameStates::DisconnectState, false); });
}

// Callers test the result and simply end on null, so an operation without a client finishes with
// this log line alone.
IPlayerSaveOnline* Online(std::string_view operation) {
    IPlayerSaveOnline* online = IPlayerSaveOnline::Current();
    if (!online)
        Log::Error("No database client: " + std::string(operation) + " is not stored or read");
    return online;
}

// Answers of the database client arrive on its worker, which never looks up objects.
void Post(engine::Action<> action) {
    IApplication::Post(std::move(action));
}

// An answer that copies the values it is given and posts the caller's callback with them,
// each answer its own action.
template <class... A>
engine::Action<A...> Posted(engine::Action<A...> res) {
    // The client passes references that may end when its call returns, while the posted action
    // runs later. decay_t strips them: for an answer of int and const std::vector<int>&, the
    // action holds an int and a vector of its own. The outer function keeps its callback, so it
    // can answer more than once.
    return [res = std::move(res)](A... values) {
        Post([res, ... copies = std::decay_t<A>(values)] { res(copies...); });
    };
}

// The wrapper is itself non-empty even around an empty action. Where a completion is optional, the
// caller tests it first and hands on an empty one unwrapped.
engine::Action<> Posted(engine::Action<> done) {
    return [done = std::move(done)] { Post(done); };
}

std::string Int(long long v) {
    return engine::NumberText::FormatInt(v);
}

}  // namespace

// ---- Changes without a completion ----

void PlayerSaveHandler::SendBosses(const std::string& guid, const std::string& v) {
    // The cast to void drops the result. This group of changes has no completion to hold back, so
    // a refused change or a failed rewrite does not lead to the disconnected state as it does in
    // Completed().
    if (OFFLINE) return void(Rewrite(Local().SetBosses(guid, v)));
    Log::Debug(v);
    if (auto* db = Online("SendBosses")) db->SetBosses(guid, v);
}

void PlayerSaveHandler::SendKNCP(const std::string& guid, const std::string& v) {
    if (OFFLINE) return void(Rewrite(Local().SetKNCP(guid, v)));
    if (auto* db = Online("SendKNCP")) db->SetKNCP(guid, v);
}

void PlayerSaveHandler::AddSpell(const std::string& guid, const std::string& serialized) {
    if (OFFLINE) return void(Rewrite(Local().AddSpell(guid, serialized)));
    if (auto* db = Online("AddSpell")) db->AddSpell(guid, serialized);
}

void PlayerSaveHandler::AttuneSpells(const std::string& guid, const std::string& serialized) {
    if (OFFLINE) return void(Rewrite(Local().AttuneSpells(guid, serialized)));
    if (auto* db = Online("AttuneSpells")) db->AttuneSpells(guid, serialized);
}

void PlayerSaveHandler::SetExp(const std::string& guid, int exp) {
    // The offline record takes experience as text and the database takes the number: 1500 goes to
    // the first as "1500". Gold is handled the same way.
    if (OFFLINE) return void(Rewrite(Local().SetExp(guid, Int(exp))));
    if (auto* db = Online("SetExp")) db->SetExp(guid, exp);
}

void PlayerSaveHandler::SetGold(const std::string& guid, int gold) {
    if (OFFLINE) return void(Rewrite(Local().SetGold(guid, Int(gold))));
    if (auto* db = Online("SetGold")) db->SetGold(guid, gold);
}

void PlayerSaveHandler::SendHealth(const std::string& guid, int hpp) {
    if (OFFLINE) return void(Rewrite(Local().SendHealth(guid, hpp)));
    if (auto* db = Online("SendHealth")) db->SendHealth(guid, hpp);
}

void PlayerSaveHandler::SetLCheckPoint(const std::string& guid, int key) {
    if (OFFLINE) return void(Rewrite(Local().SetLCheckPoint(guid, key)));
    if (auto* db = Online("SetLCheckPoint")) db->SetLCheckPoint(guid, key);
}

void PlayerSaveHandler::SetProgress(const std::string& guid, int progress) {
    if (OFFLINE) return void(Rewrite(Local().SetProgress(guid, progress)));
    if (auto* db = Online("SetProgress")) db->SetProgress(guid, progress);
}

void PlayerSaveHandler::SetLvl(const std::string& guid, int level) {
    if (OFFLINE) return void(Rewrite(Local().SetLvl(guid, level)));
    if (auto* db = Online("SetLvl")) db->SetLvl(guid, level);
}

void PlayerSaveHandler::SetFp(const std::string& guid, int freePoints) {
    if (OFFLINE) return void(Rewrite(Local().SetFp(guid, freePoints)));
    if (auto* db = Online("SetFp")) db->SetFp(guid, freePoints);
}

void PlayerSaveHandler::ChangeCWESlot(const std::string& guid, int slot) {
    if (OFFLINE) return void(Rewrite(Local().ChangeCWESlot(guid, slot)));
    if (auto* db = Online("ChangeCWESlot")) db->ChangeCWESlot(guid, slot);
}

void PlayerSaveHandler::UploadEquiped(const std::string& guid, int slot,
                                      const std::string& itemString) {
    if (OFFLINE) return void(Rewrite(Local().UploadEquiped(guid, slot, itemString)));
    // The client has one call for both overloads; the empty action says that nobody waits for this
    // one.
    if (auto* db = Online("UploadEquiped")) db->UploadEquiped(guid, slot, itemString, {});
}

void PlayerSaveHandler::SendPosition(const std::string& guid, int sceneNumber,
                                     const engine::Vector3& position) {
    // Made before the branch, so both stores receive the same text. A coordinate that is infinite
    // or not a number stops the operation here, and the position stored earlier stays.
    const std::optional<std::string> text = MakePositionText(position);
    if (!text) {
        Log::Error("Position of character " + guid +
                   " not stored: a coordinate is not a finite number");
        return;
    }
    Log::Debug("SENDING " + *text);
    if (OFFLINE) return void(Rewrite(Local().Position(guid, sceneNumber, *text)));
    if (auto* db = Online("SendPosition")) db->SendPosition(guid, sceneNumber, *text);
}

// ---- Changes with a completion ----

void PlayerSaveHandler::UploadCharacteristics(const std::string& guid,
                                              const std::vector<int>& param, int freePoints,
                                              Done completed) {
    // Points and characteristics travel in one change, so the completion is reached only when both
    // are stored together.
    if (OFFLINE) {
        return Completed(Rewrite(Local().UploadCharacteristics(guid, param, freePoints)),
                         "UploadCharacteristics", completed);
    }
    if (auto* db = Online("UploadCharacteristics"))
        db->UploadCharacteristics(guid, param, freePoints, Posted(std::move(completed)));
}

void PlayerSaveHandler::SendDead(const std::string& guid, int dead, Done completed) {
    if (OFFLINE) {
        return Completed(Rewrite(Local().Dead(guid, dead)), "SendDead", completed);
    }
    // Handed on unchanged: it runs where the database client runs it, often a worker
    // thread, so the caller posts whatever it does to the main thread itself.
    if (auto* db = Online("SendDead")) db->Dead(guid, dead, std::move(completed));
}

void PlayerSaveHandler::UploadInventoryItem(const std::string& guid, const std::string& uid,
                                            const std::string& itemString, Done completed) {
    if (OFFLINE) {
        return Completed(Rewrite(Local().UploadInventoryItem(guid, uid, itemString)),
                         "UploadInventoryItem", completed);
    }
    // An empty completion is passed on empty, so the client sees that there is none; wrapping it
    // would hide that.
    if (auto* db = Online("UploadInventoryItem"))
        db->UploadInventoryItem(guid, uid, itemString,
                                completed ? Posted(std::move(completed)) : Done{});
}

// Stores the same thing as the overload without a completion, but here an offline failure ends in
// the disconnected state.
void PlayerSaveHandler::UploadEquiped(const std::string& guid, int slot,
                                      const std::string& itemString, Done completed) {
    if (OFFLINE) {
        return Completed(Rewrite(Local().UploadEquiped(guid, slot, itemString)), "UploadEquiped",
                         completed);
    }
    if (auto* db = Online("UploadEquiped"))
        db->UploadEquiped(guid, slot, itemString, Posted(std::move(completed)));
}

void PlayerSaveHandler::RemoveFromInventorItem(const std::string& guid, const std::string& uid,
                                               Done completed) {
    if (OFFLINE) {
        return Completed(Rewrite(Local().RemoveFromInventorItem(guid, uid)),
                         "RemoveFromInventorItem", completed);
    }
    if (auto* db = Online("RemoveFromInventorItem"))
        db->RemoveFromInventorItem(guid, uid, Posted(std::move(completed)));
}

// Stores gold, items and spells as one change. Offline the parts are applied to a trial record,
// which replaces the real one only when each part took; online the whole change goes to the client
// in one call.
void PlayerSaveHandler::StoreTrade(const std::string& guid, const TradeChange& change,
                                   Done completed) {
    if (OFFLINE) {
        // Tried on a copy first: a part that does not take leaves the record as it was.
        OfflineStore trial = Local();
        bool took = trial.SetGold(guid, Int(change.gold));
        // Each step runs only while the earlier ones took. If the gold is accepted and the second
        // of three item writes is refused, the third write, the removals and the spells are
        // skipped, and the new gold is thrown away with the trial.
        for (const auto& [uid, item] : change.inventoryWrites)
            took = took && trial.UploadInventoryItem(guid, uid, item);
        for (const std::string& uid : change.inventoryRemovals)
            took = took && trial.RemoveFromInventorItem(guid, uid);
        // Unset for a trade that teaches nothing; the stored spells are then left as they are.
        if (change.learnedSpells) took = took && trial.AddSpell(guid, *change.learnedSpells);
        // A refusal ends with the log line: the completion is not called, and the game does not
        // leave for the disconnected state.
        if (!took) {
            Log::Error("Trade of character " + guid + " not stored: the record refused a part");
            return;
        }
        // Assigned into the existing record, so the object that LocalData() refers to stays the
        // same one. It has to precede the rewrite, which saves that object and not the trial.
        Local() = std::move(trial);
        if (Rewrite(true) && completed) completed();
        return;
    }
    if (auto* db = Online("StoreTrade"))
        db->StoreTrade(guid, change, completed ? Posted(std::move(completed)) : Done{});
}

void PlayerSaveHandler::CreateCharacter(const std::string& name, const std::string& wrapperData,
                                        const Texts& equiped, const Texts& inventory,
                                        const std::vector<int>& characteristics, int level,
                                        const std::vector<int>& learnedSpells, Done completed,
                                        engine::Action<const std::string&> refused) {
    // The id is made here for both stores and is not handed to the completion; callers learn it
    // from the next character list.
    const std::string guid = engine::Guid::NewGuid().ToString();
    if (OFFLINE) {
        CharacterCreation creation{
            guid, name, wrapperData, equiped, inventory, characteristics, level, learnedSpells};
        // A refused creation has logged why; the caller is not told it was made.
        std::string reason;
        const bool made = Local().CreateCharacter(creation, &reason);
        // Three ways to end: made and written runs the completion; made but not written gives the
        // fixed text; not made skips the write and gives the store's reason. The completion is
        // called untested and must be set, while the refusal callback may be empty.
        if (Rewrite(made))
            completed();
        else if (refused)
            refused(made ? "the offline record could not be stored" : reason);
        return;
    }
    if (auto* db = Online("CreateCharacter"))
        db->CreateCharacter(guid, name, wrapperData, equiped, inventory, characteristics, level,
                            learnedSpells, Posted(std::move(completed)));
}

void PlayerSaveHandler::DeleteCharacter(const std::string& guid, Done completed) {
    if (OFFLINE) {
        // An unknown character is gone already: the lobby may go on.
        const bool removed = Local().DeleteCharacter(guid);
        // An unknown character gives true without a write, and a removed one needs the rewrite to
        // succeed. Removed with a failed write therefore ends in the disconnected state.
        return Completed(!removed || PlayerEntity::SavePlayerLocalData(), "DeleteCharacter",
                         completed);
    }
    if (auto* db = Online("DeleteCharacter"))
        db->DeleteCharacter(guid, Posted(std::move(completed)));
}

void PlayerSaveHandler::UploadCharList(Done completed) {
    if (OFFLINE) {
        const CharacterListing list = Local().UploadCharList();
        // The list is filled before the completion runs, so the completion can read it from
        // PlayerEntityOperator.
        PlayerEntityOperator::SetCharacters(list.wrapperData, list.names, list.keys, list.equiped,
                                            list.slotsEq);
        completed();
        return;
    }
    if (auto* db = Online("UploadCharList"))
        db->UploadCharList([completed = std::move(completed)](const AccountCharacterList& list) {
            // The list is copied into the action because the reference belongs to the client's
            // call. Filling it and completing share one posted action, so nothing else posted can
            // run between them.
            Post([completed, list] {
                PlayerEntityOperator::SetCharacters(list.wrapperData, list.names, list.keys,
                                                    list.equiped, list.slotsEq);
                completed();
            });
        });
}

// ---- Reads ----

void PlayerSaveHandler::GetKNCP(const std::string& guid, engine::Action<const std::string&> res) {
    // The offline answer is posted too, so in both modes the caller gets it through the
    // application's queue. The reads below down to CheckCountOfCharacters do the same.
    if (OFFLINE) return Local().GetKNCP(guid, Posted(std::move(res)));
    if (auto* db = Online("GetKNCP")) db->GetKNCP(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetBosses(const std::string& guid, engine::Action<const std::string&> res) {
    if (OFFLINE) return Local().GetBosses(guid, Posted(std::move(res)));
    if (auto* db = Online("GetBosses")) db->GetBosses(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetSpells(const std::string& guid, engine::Action<const std::string&> res) {
    if (OFFLINE) return Local().GetSpells(guid, Posted(std::move(res)));
    if (auto* db = Online("GetSpells")) db->GetSpells(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetAttunedSpells(const std::string& guid,
                                         engine::Action<const std::string&> res) {
    if (OFFLINE) return Local().GetAttunedSpells(guid, Posted(std::move(res)));
    if (auto* db = Online("GetAttunedSpells")) db->GetAttunedSpells(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetCharacterName(const std::string& guid,
                                         engine::Action<const std::string&> res) {
    if (OFFLINE) return Local().GetCharacterName(guid, Posted(std::move(res)));
    if (auto* db = Online("GetCharacterName")) db->GetCharacterName(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetExpFp(const std::string& guid, engine::Action<int, int> res) {
    if (OFFLINE) return Local().GetExpFp(guid, Posted(std::move(res)));
    if (auto* db = Online("GetExpFp")) db->GetExpFp(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetCharacterParams(const std::string& guid,
                                           engine::Action<int, const std::vector<int>&> res) {
    // The characteristics are copied with the number beside them, so the callback gets both from
    // the same answer.
    if (OFFLINE) return Local().GetCharacterParams(guid, Posted(std::move(res)));
    if (auto* db = Online("GetCharacterParams"))
        db->GetCharacterParams(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetLastCheckPoint(const std::string& guid, engine::Action<int> res) {
    if (OFFLINE) return Local().GetLastCheckPoint(guid, Posted(std::move(res)));
    if (auto* db = Online("GetLastCheckPoint")) db->GetLastCheckPoint(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::CheckProgress(const std::string& guid, engine::Action<int> res) {
    if (OFFLINE) return Local().CheckProgress(guid, Posted(std::move(res)));
    if (auto* db = Online("CheckProgress")) db->CheckProgress(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetGold(const std::string& guid, engine::Action<int> res) {
    if (OFFLINE) return Local().GetGold(guid, Posted(std::move(res)));
    if (auto* db = Online("GetGold")) db->GetGold(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetCWESlot(const std::string& guid, engine::Action<int> res) {
    if (OFFLINE) return Local().GetCWESlot(guid, Posted(std::move(res)));
    if (auto* db = Online("GetCWESlot")) db->GetCWESlot(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetCharacterData(
    const std::string& guid, engine::Action<const std::string&, const Texts&, const Texts&> res) {
    // Look, equipment and the second list of texts arrive in one callback, so they belong to the
    // same read.
    if (OFFLINE) return Local().GetCharacterData(guid, Posted(std::move(res)));
    if (auto* db = Online("GetCharacterData")) db->GetCharacterData(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::CheckCountOfCharacters(engine::Action<int64_t> res) {
    if (OFFLINE) return Local().CheckCountOfCharacters(Posted(std::move(res)));
    if (auto* db = Online("CheckCountOfCharacters"))
        db->CheckCountOfCharacters(Posted(std::move(res)));
}

void PlayerSaveHandler::GetHealth(const std::string& guid, engine::Action<int> res) {
    // Offline the callback is handed to the record without Posted, here and in the three reads
    // that follow, so nothing in this class delays it. Callers must not count on the answer coming
    // later.
    if (OFFLINE) return Local().GetHealth(guid, res);
    // The client gives health as text, so this read has its own wrapper instead of Posted; the
    // text is copied and parsed in the posted action.
    if (auto* db = Online("GetHealth"))
        db->GetHealth(guid, [guid, res = std::move(res)](const std::string& text) {
            Post([guid, res, text] {
                // "75" gives 75, while a text such as "full" is logged and gives 100, so a damaged
                // value does not leave the caller without an answer. The range is not checked:
                // "140" reaches the caller as 140.
                std::optional<int> percent = engine::NumberText::ParseInt32(text);
                if (!percent) {
                    Log::Error("Character " + guid + ": stored hpp '" + text +
                               "' is not an integer; full health is used");
                    percent = 100;
                }
                res(*percent);
            });
        });
}

void PlayerSaveHandler::GetStatusDead(const std::string& guid, engine::Action<int> res) {
    if (OFFLINE) return Local().GetStatusDead(guid, res);
    if (auto* db = Online("GetStatusDead")) db->GetStatusDead(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetPosition(const std::string& guid,
                                    engine::Action<int, const std::string&> res) {
    // The position comes back as text, undecoded, with its scene number; reading the coordinates
    // is left to the caller.
    if (OFFLINE) return Local().GetPosition(guid, res);
    if (auto* db = Online("GetPosition")) db->GetPosition(guid, Posted(std::move(res)));
}

void PlayerSaveHandler::GetCharacterInventory(const std::string& guid,
                                              engine::Action<const Texts&> res) {
    if (OFFLINE) return Local().GetCharacterInventory(guid, res);
    // Posted copies the whole list of item texts, so the callback does not depend on the client's
    // own list.
    if (auto* db = Online("GetCharacterInventory"))
        db->GetCharacterInventory(guid, Posted(std::move(res)));
}

// ---- Defence listener ----

void PlayerSaveHandler::SubcribeChangeStat(const std::string& guid, RefreshDefRate refreshDefRate) {
    // Only the database client reports changed stats, so offline the listener is dropped after the
    // log line and is not called.
    if (OFFLINE) return Log::Info("INCORRECT CALLER");
    // The listener is handed on without Posted and runs wherever the client calls it, so it must
    // post any work meant for the main thread itself.
    if (auto* db = Online("SubcribeChangeStat"))
        db->SubcribeChangeStat(guid, std::move(refreshDefRate));
}

void PlayerSaveHandler::UnsubcribeChangeStat(const std::string& guid) {
    // Nothing was registered offline, so there is nothing to take back. Online the id alone names
    // the listener to end.
    if (OFFLINE) return Log::Info("INCORRECT CALLING - UnsubcribeChangeStat");
    if (auto* db = Online("UnsubcribeChangeStat")) db->UnsubcribeChangeStat(guid);
}

}  // namespace tharnvale
