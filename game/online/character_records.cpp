// The character records under "Ch"/GUID: one operation per key or group of keys.
#include <memory>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/base/sh.h"
#include "game/data/index_vocabulary.h"
#include "game/data/model/char_info.h"
#include "game/data/strings/character_name.h"
#include "game/online/db_reading.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/user_authorization.h"

namespace tharnvale {

using engine::db::DbStatus;
using engine::db::Snapshot;
using namespace db_reading;
namespace K = tharnvale;
using NRP = SH::NetRootPath;

namespace {

constexpr int kAttunedEntries = 6;
// Stored under the reserved inventory key when a character is created. GetCharacterInventory skips
// that key, so this text does not reach the game as an item.
constexpr std::string_view kReservedInfo = "_ReservedInfo";

// Integers written through this are stored as JSON strings, so 250 becomes "250"; ReadInt parses
// such text back.
std::string Decimal(int v) {
    return std::to_string(v);
}

// The unique id of an item string: its fourth "_"-separated field.
std::string ItemUid(const std::string& item) {
    // Each pass moves start just past the next "_": for "a_b_c_d_e" it goes 0, 2, 4, 6. With fewer
    // than three separators there is no fourth field and the result is empty.
    std::size_t start = 0;
    for (int field = 0; field < 3; ++field) {
        start = item.find('_', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    // In "a_b_c_d_e" the next "_" is at 7, so one character from 6 is taken, "d". When the fourth
    // field is the last, find returns npos, the count becomes huge and substr stops at the end of
    // the string.
    return item.substr(start, item.find('_', start) - start);
}

// {7, 12} gives "7,12,-1,-1,-1,-1" and an empty list gives six times -1. Entries after the sixth
// are dropped, and the size test keeps learned[i] in range. LearnedList neither pads nor cuts.
std::string AttunedList(const std::vector<int>& learned) {
    std::string text;
    for (int i = 0; i < kAttunedEntries; ++i) {
        if (i > 0) text += ",";
        text += i < static_cast<int>(learned.size()) ? Decimal(learned[i]) : "-1";
    }
    return text;
}

std::string LearnedList(const std::vector<int>& learned) {
    std::string text;
    for (std::size_t i = 0; i < learned.size(); ++i) text += (i ? "," : "") + Decimal(learned[i]);
    return text;
}

}  // namespace

// Gate for operations on character keys: the caller need only test for null. A refused id returns
// null without asking for a disconnect, whereas a missing client does ask for one.
engine::db::TreeClient* RealtimeDbProcessor::CharacterClient(const std::string& guid) {
    if (!CheckGuid(guid, "character id")) return nullptr;
    engine::db::TreeClient* client = Client();
    if (!client) RequestDisconnect("no database");
    return client;
}

// Runs then only after a read that did not fail; otherwise the chain ends here and the caller's
// callback is not called. then is invoked without a test, so it must hold a function. The guid
// goes into the path unchecked, which is why callers take the client from CharacterClient first.
void RealtimeDbProcessor::ReadKeyOn(engine::db::TreeClient& client, const std::string& guid,
                                    std::string_view key,
                                    std::function<void(const Snapshot&)> then) {
    // Built up front and copied into the continuation, since guid and key only refer to the
    // caller's data, which may be gone when the answer arrives.
    const std::string path = CharacterPath(guid, key);
    client.Get(path, [then = std::move(then), path](const DbStatus& s, const Snapshot& node) {
        if (Failed(s, "read " + path)) return;
        then(node);
    });
}

// Like ReadKeyOn, except that then may be empty, which is how the plain setters use it. A failed
// write does not run then, so a step chained behind it can count on this value being stored.
void RealtimeDbProcessor::WriteKeyOn(engine::db::TreeClient& client, const std::string& guid,
                                     std::string_view key, nlohmann::json value,
                                     std::function<void()> then) {
    const std::string path = CharacterPath(guid, key);
    client.Set(path, std::move(value), [then = std::move(then), path](const DbStatus& s) {
        if (Failed(s, "write " + path)) return;
        if (then) then();
    });
}

void RealtimeDbProcessor::ReadKey(const std::string& guid, std::string_view key,
                                  std::function<void(const Snapshot&)> then) {
    if (engine::db::TreeClient* client = CharacterClient(guid))
        ReadKeyOn(*client, guid, key, std::move(then));
}

void RealtimeDbProcessor::WriteKey(const std::string& guid, std::string_view key,
                                   nlohmann::json value, std::function<void()> then) {
    if (engine::db::TreeClient* client = CharacterClient(guid))
        WriteKeyOn(*client, guid, key, std::move(value), std::move(then));
}

// ---- Changes without a completion ----

void RealtimeDbProcessor::SetBosses(const std::string& guid, const std::string& v) {
    WriteKey(guid, NRP::bs, v, [] { Post([] { engine::Log::Error("READY"); }); });
}
void RealtimeDbProcessor::SetKNCP(const std::string& guid, const std::string& v) {
    WriteKey(guid, NRP::KNCP, v);
}
void RealtimeDbProcessor::AddSpell(const std::string& guid, const std::string& s) {
    WriteKey(guid, NRP::GettedSpells, s);
}
void RealtimeDbProcessor::AttuneSpells(const std::string& guid, const std::string& s) {
    WriteKey(guid, NRP::AttunedSpells, s);
}
void RealtimeDbProcessor::SetExp(const std::string& guid, int v) {
    WriteKey(guid, NRP::Exp, Decimal(v));
}
void RealtimeDbProcessor::SetGold(const std::string& guid, int v) {
    WriteKey(guid, NRP::CharacterGold, Decimal(v));
}
void RealtimeDbProcessor::SendHealth(const std::string& guid, int v) {
    WriteKey(guid, NRP::Hp, Decimal(v));
}
void RealtimeDbProcessor::SetLCheckPoint(const std::string& guid, int v) {
    WriteKey(guid, NRP::LastCheckPoint, Decimal(v));
}
void RealtimeDbProcessor::SetProgress(const std::string& guid, int v) {
    WriteKey(guid, NRP::Prgs, Decimal(v));
}
void RealtimeDbProcessor::SetLvl(const std::string& guid, int v) {
    WriteKey(guid, NRP::Level, Decimal(v));
}
void RealtimeDbProcessor::SetFp(const std::string& guid, int v) {
    WriteKey(guid, NRP::Fp, Decimal(v));
}
void RealtimeDbProcessor::ChangeCWESlot(const std::string& guid, int v) {
    WriteKey(guid, NRP::CWESlot, Decimal(v));
}

void RealtimeDbProcessor::SendPosition(const std::string& guid, int sceneNumber,
                                       const std::string& posString) {
    // The position only after its scene is stored.
    engine::db::TreeClient* client = CharacterClient(guid);
    if (!client) return;
    // A failed scene write skips the nested one, so the old position stays with the old scene. The
    // lambda copies guid and posString because it may run after this method has returned.
    WriteKeyOn(*client, guid, NRP::Scene, Decimal(sceneNumber),
               [client, guid, posString] { WriteKeyOn(*client, guid, NRP::Position, posString); });
}

// ---- Changes with a completion ----

void RealtimeDbProcessor::UploadEquiped(const std::string& guid, int slot,
                                        const std::string& itemString, Done success) {
    // The slot becomes a path segment, so only 0 to Count - 1 may pass. A refused slot returns
    // without calling success.
    if (slot < 0 || slot >= EquipSlot::Count) {
        engine::Log::Error("Database: refused equipment slot " + Decimal(slot) +
                           "; nothing written");
        return;
    }
    WriteKey(guid, std::string(NRP::CharEquiped) + "/" + Decimal(slot), itemString,
             [success] { success(); });
}

void RealtimeDbProcessor::UploadInventoryItem(const std::string& guid, const std::string& uid,
                                              const std::string& itemString, Done success) {
    // uid becomes a path segment and so has to be a valid key. The reserved key is refused too:
    // GetCharacterInventory skips it, so an item stored there would not be read back.
    if (!CheckGuid(guid, "character id") || !CheckKey(uid, "item id") || uid == NRP::Reserved)
        return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    // The update names the path of one item rather than the inventory node, so other items are
    // left alone. On failure success is simply not called; FailConnection is used only by the
    // methods that write several keys at once.
    client->Update({{"/" + CharacterPath(guid, NRP::CharInventory) + "/" + uid, itemString}},
                   [success](const DbStatus& s) {
                       if (!Failed(s, "inventory write")) success();
                   });
}

void RealtimeDbProcessor::RemoveFromInventorItem(const std::string& guid, const std::string& uid,
                                                 Done completed) {
    if (!CheckGuid(guid, "character id") || !CheckKey(uid, "item id") || uid == NRP::Reserved)
        return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    client->Remove(CharacterPath(guid, NRP::CharInventory) + "/" + uid,
                   [completed](const DbStatus& s) {
                       if (!Failed(s, "inventory removal")) completed();
                   });
}

void RealtimeDbProcessor::UploadCharacteristics(const std::string& guid,
                                                const std::vector<int>& param, int fp,
                                                Done completed) {
    if (!CheckGuid(guid, "character id")) return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    engine::db::TreeClient::Writes writes;
    // The index is the key and the value stays a JSON integer, while fp is stored as text: param
    // {5, 9} with fp 3 writes 5 under 0, 9 under 1 and "3" for fp. A shorter list leaves higher
    // indexes out of the update.
    for (std::size_t i = 0; i < param.size(); ++i)
        writes.push_back(
            {"/" + CharacterPath(guid, NRP::Characteristics) + "/" + std::to_string(i), param[i]});
    writes.push_back({"/" + CharacterPath(guid, NRP::Fp), Decimal(fp)});
    client->Update(std::move(writes), [this, completed](const DbStatus& s) {
        if (Failed(s, "characteristics write")) return FailConnection(completed);
        completed();
    });
}

// Gathers gold, changed items, removed items and, if given, the learned spells into one update, so
// that a trade is not stored in part. change.gold is the new total that replaces the stored one,
// not a difference. A bad item key returns before anything is sent, and completed is not called.
void RealtimeDbProcessor::StoreTrade(const std::string& guid, const TradeChange& change,
                                     Done completed) {
    if (!CheckGuid(guid, "character id")) return;
    const std::string inventory = "/" + CharacterPath(guid, NRP::CharInventory) + "/";
    engine::db::TreeClient::Writes writes;
    writes.push_back({"/" + CharacterPath(guid, NRP::CharacterGold), Decimal(change.gold)});
    for (const auto& [uid, item] : change.inventoryWrites) {
        if (!CheckKey(uid, "item id") || uid == NRP::Reserved) return;
        writes.push_back({inventory + uid, item});
    }
    for (const std::string& uid : change.inventoryRemovals) {
        if (!CheckKey(uid, "item id") || uid == NRP::Reserved) return;
        writes.push_back({inventory + uid, nullptr});
    }
    // Left out of the update when not set, so the stored list stays; when set, it replaces the
    // whole text under the key.
    if (change.learnedSpells)
        writes.push_back({"/" + CharacterPath(guid, NRP::GettedSpells), *change.learnedSpells});
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    client->Update(std::move(writes), [this, completed](const DbStatus& s) {
        if (Failed(s, "trade write")) return FailConnection(completed);
        if (completed) completed();
    });
}

void RealtimeDbProcessor::Dead(const std::string& guid, int v, Done success) {
    WriteKey(guid, NRP::DeadStatus, Decimal(v), [success] { success(); });
}

// Works in three stages: check the ids and the name, collect the writes in w, send them as one
// update. The early returns all come before the update, so a refused character leaves nothing
// behind and completed is not called.
void RealtimeDbProcessor::CreateCharacter(const std::string& guid, const std::string& charName,
                                          const std::string& charWrapData, const Texts& equipedData,
                                          const Texts& inv, const std::vector<int>& param, int lvl,
                                          const std::vector<int>& learnedSpells, Done completed) {
    const std::string account = UserAuthorization::CurrentGUID;
    if (!CheckGuid(guid, "character id") || !CheckGuid(account, "account id")) return;
    const CharacterNameCheck checked = CheckCharacterName(charName);
    if (!checked.ok()) {
        // Refused like a malformed id: nothing written, no callback, still online.
        engine::Log::Error("Database: character not created: " + checked.error);
        return;
    }
    const std::string& name = checked.name;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    // The list entry, the name and every key in one update: a failure part way can leave
    // neither an entry without its node nor a node without its entry.
    const std::string node = "/" + std::string(NRP::CharactersPath) + "/" + guid;
    engine::db::TreeClient::Writes w;
    w.push_back({"/" + AccountPath(account, NRP::AccProtector) + "/" + guid, name});
    w.push_back({node + "/" + std::string(NRP::CharName), name});
    w.push_back({node + "/" + std::string(NRP::CharWrapData), charWrapData});
    w.push_back({node + "/Level", Decimal(lvl)});
    w.push_back({node + "/Exp", "0"});
    w.push_back({node + "/dead", "-1"});
    w.push_back({node + "/pos", std::string(kStartPositionText)});
    w.push_back({node + "/scene", "0"});
    w.push_back({node + "/hpp", "100"});
    w.push_back({node + "/pg", "0"});
    w.push_back({node + "/LC", "0"});
    w.push_back({node + "/Fp", "0"});
    w.push_back({node + "/kncp", "0"});
    w.push_back({node + "/bs", "0"});
    w.push_back({node + "/chGold", 0});
    w.push_back({node + "/CWSlot", Decimal(EquipSlot::FirstWeapon)});
    w.push_back({node + "/Inventory/" + std::string(NRP::Reserved), std::string(kReservedInfo)});
    for (const std::string& item : inv) {
        // The key comes from the item text itself: "a_b_c_d" is stored under d. A bad key in one
        // item abandons the whole creation.
        const std::string uid = ItemUid(item);
        if (!CheckKey(uid, "item id") || uid == NRP::Reserved) return;
        w.push_back({node + "/Inventory/" + uid, item});
    }
    w.push_back({node + "/SharingParams/0", "1"});
    w.push_back({node + "/SharingParams/1", "2"});
    for (std::size_t i = 0; i < param.size(); ++i)
        w.push_back({node + "/Characteristics/" + std::to_string(i), param[i]});
    // The position in equipedData is the slot key, so the item for slot 3 has to be the fourth
    // entry.
    for (std::size_t j = 0; j < equipedData.size(); ++j)
        w.push_back({node + "/Equiped/" + std::to_string(j), equipedData[j]});
    // The first six learned spells start out attuned. For {3, 8} the two keys receive
    // "3,8,-1,-1,-1,-1" and "3,8"; with eight spells the second key lists them all and the first
    // drops the last two.
    w.push_back({node + "/atnsps", AttunedList(learnedSpells)});
    w.push_back({node + "/gsps", LearnedList(learnedSpells)});
    client->Update(std::move(w), [this, completed](const DbStatus& s) {
        if (Failed(s, "character creation")) return FailConnection(completed);
        completed();
    });
}

void RealtimeDbProcessor::DeleteCharacter(const std::string& guid, Done completed) {
    const std::string account = UserAuthorization::CurrentGUID;
    // Both ids become segments of paths about to be deleted, so neither may be malformed: with an
    // empty guid the second path would end at the list of all characters.
    if (!CheckGuid(guid, "character id") || !CheckGuid(account, "account id")) return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    // Entry and node in one update, so that no node outlives its entry.
    client->Update({{"/" + AccountPath(account, NRP::AccProtector) + "/" + guid, nullptr},
                    {"/" + std::string(NRP::CharactersPath) + "/" + guid, nullptr}},
                   [this, completed](const DbStatus& s) {
                       if (Failed(s, "character deletion")) return FailConnection(completed);
                       completed();
                   });
}

// ---- Reads ----

void RealtimeDbProcessor::GetKNCP(const std::string& guid, engine::Action<const std::string&> res) {
    const std::string path = CharacterPath(guid, NRP::KNCP);
    ReadKey(guid, NRP::KNCP, [res, path](const Snapshot& n) {
        // The value is read here and only the finished text is posted, so res runs on the main
        // thread. Getters such as GetSpells instead call back straight from the database
        // continuation.
        Post([res, text = ReadText(n, path)] { res(text); });
    });
}

void RealtimeDbProcessor::GetBosses(const std::string& guid,
                                    engine::Action<const std::string&> res) {
    const std::string path = CharacterPath(guid, NRP::bs);
    ReadKey(guid, NRP::bs, [res, path](const Snapshot& n) {
        Post([res, text = ReadText(n, path)] { res(text); });
    });
}

void RealtimeDbProcessor::GetSpells(const std::string& guid,
                                    engine::Action<const std::string&> spells) {
    const std::string path = CharacterPath(guid, NRP::GettedSpells);
    // A missing node counts as no spells: the fallback gives an empty string without an error
    // line.
    ReadKey(guid, NRP::GettedSpells,
            [spells, path](const Snapshot& n) { spells(ReadText(n, path, "")); });
}

void RealtimeDbProcessor::GetAttunedSpells(const std::string& guid,
                                           engine::Action<const std::string&> spells) {
    const std::string path = CharacterPath(guid, NRP::AttunedSpells);
    ReadKey(guid, NRP::AttunedSpells,
            [spells, path](const Snapshot& n) { spells(ReadText(n, path, "")); });
}

void RealtimeDbProcessor::GetCharacterName(const std::string& guid,
                                           engine::Action<const std::string&> charName) {
    const std::string path = CharacterPath(guid, NRP::CharName);
    ReadKey(guid, NRP::CharName, [charName, path](const Snapshot& n) {
        const std::string name = ReadText(n, path);
        engine::Log::Info(name);
        charName(name);
    });
}

void RealtimeDbProcessor::GetExpFp(const std::string& guid, engine::Action<int, int> expfp) {
    engine::db::TreeClient* client = CharacterClient(guid);
    if (!client) return;
    // The reads run one after the other, with exp carried into the second by value. If either read
    // fails, expfp is not called; a value that is merely missing or unreadable logs an error and
    // arrives as 0.
    ReadKeyOn(*client, guid, NRP::Exp, [client, guid, expfp](const Snapshot& e) {
        const int exp = ReadInt(e, CharacterPath(guid, NRP::Exp));
        ReadKeyOn(*client, guid, NRP::Fp, [guid, expfp, exp](const Snapshot& f) {
            expfp(exp, ReadInt(f, CharacterPath(guid, NRP::Fp)));
        });
    });
}

void RealtimeDbProcessor::GetCharacterParams(const std::string& guid,
                                             engine::Action<int, const std::vector<int>&> params) {
    engine::db::TreeClient* client = CharacterClient(guid);
    if (!client) return;
    ReadKeyOn(*client, guid, NRP::Level, [client, guid, params](const Snapshot& l) {
        const int level = ReadInt(l, CharacterPath(guid, NRP::Level));
        ReadKeyOn(*client, guid, NRP::Characteristics, [guid, params, level](const Snapshot& c) {
            std::vector<int> values;
            // The vector follows the order of Children(); a child's key serves only to name it in
            // an error line. A bad child still takes its place as 0, so later values do not shift.
            for (const Snapshot& child : c.Children())
                values.push_back(
                    ReadInt(child, CharacterPath(guid, NRP::Characteristics) + "/" + child.key()));
            params(level, values);
        });
    });
}

void RealtimeDbProcessor::GetLastCheckPoint(const std::string& guid, engine::Action<int> chkpk) {
    ReadKey(guid, NRP::LastCheckPoint, [guid, chkpk](const Snapshot& n) {
        chkpk(ReadInt(n, CharacterPath(guid, NRP::LastCheckPoint)));
    });
}

void RealtimeDbProcessor::CheckProgress(const std::string& guid, engine::Action<int> pgst) {
    ReadKey(guid, NRP::Prgs, [guid, pgst](const Snapshot& n) {
        Post([pgst, v = ReadInt(n, CharacterPath(guid, NRP::Prgs))] { pgst(v); });
    });
}

void RealtimeDbProcessor::GetGold(const std::string& guid, engine::Action<int> chGold) {
    ReadKey(guid, NRP::CharacterGold, [guid, chGold](const Snapshot& n) {
        Post([chGold, v = ReadInt(n, CharacterPath(guid, NRP::CharacterGold), 0)] { chGold(v); });
    });
}

void RealtimeDbProcessor::GetCWESlot(const std::string& guid, engine::Action<int> indCWE) {
    ReadKey(guid, NRP::CWESlot, [guid, indCWE](const Snapshot& n) {
        // FirstWeapon stands in for a missing node only; stored text that does not parse logs an
        // error and reads as 0.
        Post([indCWE, v = ReadInt(n, CharacterPath(guid, NRP::CWESlot), EquipSlot::FirstWeapon)] {
            indCWE(v);
        });
    });
}

void RealtimeDbProcessor::GetCharacterData(
    const std::string& guid,
    engine::Action<const std::string&, const Texts&, const Texts&> charInfo) {
    // Two reads in sequence with a hop to the main thread between them; charInfo is posted once
    // both have succeeded and receives the look, the item texts and their slot keys.
    ReadKey(guid, NRP::CharWrapData, [guid, charInfo](const Snapshot& w) {
        const std::string look = ReadText(w, CharacterPath(guid, NRP::CharWrapData));
        // The second read starts from the main thread, from the client living then.
        Post([guid, charInfo, look] {
            // ReadKey checks the id and fetches a client again, so if none is left by now, the
            // second read ends there and a disconnect is requested.
            Singleton<RealtimeDbProcessor>::Current().ReadKey(
                guid, NRP::CharEquiped, [guid, charInfo, look](const Snapshot& e) {
                    Texts values, keys;
                    // values and keys grow in step: values[i] belongs to the slot named by
                    // keys[i], so the receiver need not assume that slots are stored without gaps.
                    for (const Snapshot& child : e.Children()) {
                        values.push_back(ReadText(
                            child, CharacterPath(guid, NRP::CharEquiped) + "/" + child.key()));
                        keys.push_back(child.key());
                    }
                    Post([charInfo, look, values, keys] { charInfo(look, values, keys); });
                });
        });
    });
}

void RealtimeDbProcessor::GetHealth(const std::string& guid,
                                    engine::Action<const std::string&> res) {
    ReadKey(guid, NRP::Hp, [guid, res](const Snapshot& n) {
        res(ReadText(n, CharacterPath(guid, NRP::Hp), "100"));
    });
}

void RealtimeDbProcessor::GetStatusDead(const std::string& guid, engine::Action<int> status) {
    ReadKey(guid, NRP::DeadStatus, [guid, status](const Snapshot& n) {
        // A missing node gives -1 silently, while a malformed value logs an error and gives 0, so
        // the caller sees two different results.
        status(ReadInt(n, CharacterPath(guid, NRP::DeadStatus), -1));
    });
}

void RealtimeDbProcessor::GetPosition(const std::string& guid,
                                      engine::Action<int, const std::string&> result) {
    engine::db::TreeClient* client = CharacterClient(guid);
    if (!client) return;
    ReadKeyOn(*client, guid, NRP::Scene, [client, guid, result](const Snapshot& s) {
        const int scene = ReadInt(s, CharacterPath(guid, NRP::Scene));
        ReadKeyOn(*client, guid, NRP::Position, [guid, result, scene](const Snapshot& p) {
            result(scene, ReadText(p, CharacterPath(guid, NRP::Position)));
        });
    });
}

void RealtimeDbProcessor::GetCharacterInventory(const std::string& guid,
                                                engine::Action<const Texts&> inventory) {
    ReadKey(guid, NRP::CharInventory, [guid, inventory](const Snapshot& n) {
        // Every child but the reserved entry, however many there are.
        Texts items;
        for (const Snapshot& child : n.Children())
            if (child.key() != NRP::Reserved)
                items.push_back(
                    ReadText(child, CharacterPath(guid, NRP::CharInventory) + "/" + child.key()));
        inventory(items);
    });
}

void RealtimeDbProcessor::GetCharacterDefence(const std::string& guid,
                                              engine::Action<const std::vector<int>&> newDefence) {
    ReadKey(guid, NRP::SharingParams, [guid, newDefence](const Snapshot& n) {
        std::vector<int> values;
        for (const Snapshot& child : n.Children())
            values.push_back(
                ReadInt(child, CharacterPath(guid, NRP::SharingParams) + "/" + child.key()));
        newDefence(values);
    });
}

// Keeps a record of two values up to date from child changes and posts a copy after each one. The
// listener, the posted calls and refreshList share the record, so a call already posted can still
// run after UnsubcribeChangeStat has erased its entry.
void RealtimeDbProcessor::SubcribeChangeStat(const std::string& guid,
                                             RefreshDefRate refreshDefRate) {
    if (!CheckGuid(guid, "character id")) return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    auto record = std::make_shared<RefreshDefRate>(std::move(refreshDefRate));
    // The listener writes index 0 or 1 without a range check, so both must exist; an added one
    // holds 0 until its child changes.
    if (record->newValue.size() < 2) record->newValue.resize(2, 0);
    auto guard = std::make_shared<std::mutex>();
    const std::string path = CharacterPath(guid, NRP::SharingParams);
    const auto id = client->Listen(
        path, engine::db::TreeClient::ListenKind::ChildChanged,
        [record, guard, path](const Snapshot& child) {
            std::vector<int> copy;
            {
                std::lock_guard lock(*guard);
                // Key 0 updates the first value and any other key the second: from {1, 2}, a
                // change of child 1 to 5 gives {1, 5}. The lock spans the change and the copy, so
                // the copy is a consistent pair.
                record->newValue[child.key() == "0" ? 0 : 1] =
                    ReadInt(child, path + "/" + child.key());
                copy = record->newValue;
            }
            // A copy, so that a later change cannot alter what this call hands over.
            Post([record, copy] { record->NewDefRate(copy); });
        },
        [path](const DbStatus& s) { Failed(s, "listen " + path); },
        [path](const DbStatus& s) { Failed(s, "listen " + path); });
    // The listener id is kept with the guid so that UnsubcribeChangeStat can find it. Subscribing
    // the same guid again adds a second entry.
    refreshList.push_back({guid, id, record});
}

void RealtimeDbProcessor::UnsubcribeChangeStat(const std::string& guid) {
    // Removes only the first entry for the guid, so a guid subscribed twice needs two calls. An
    // unknown guid changes nothing.
    for (auto it = refreshList.begin(); it != refreshList.end(); ++it) {
        if (it->guid != guid) continue;
        if (client_) client_->Unlisten(it->listener);
        // erase invalidates the iterator, so the loop must not go on; hence the return right after
        // it.
        refreshList.erase(it);
        return;
    }
}

}  // namespace tharnvale
