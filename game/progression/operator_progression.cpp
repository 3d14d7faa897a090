// Experience and levels, characteristics, spells, check points, bosses, position, health
// and death of the current character.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"
#include "game/progression/operator_internal.h"
#include "game/progression/operator_records.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"
#include "game/progression/save_formats.h"

namespace tharnvale {

using engine::Log;
using namespace operator_detail;

namespace {

// The level and characteristics live in this one static calculator, while experience and free
// points live in Current(). Code that changes a level has to touch both.
CharacterCalculator& Calcr() {
    return PlayerEntity::CharacterCalcr;
}

// The experience needed to leave `level`; none past the table.
std::optional<std::uint32_t> NeedFor(int level) {
    // Levels start at 1 and the table at index 0: level 1 reads entry 0, and a level equal to the
    // table size reads the last entry.
    const auto& table = CharacterStaticInfo::LvlExp;
    if (level < 1 || static_cast<size_t>(level) > table.size()) return std::nullopt;
    return table[static_cast<size_t>(level - 1)];
}

// Adds a key to the list and gives the text to store, in one step, so the two stay equal. With
// keys {0, 4} and key 7 the text is "0_4_7" and the list becomes {0, 4, 7}. Duplicates are not
// looked for here.
void SerializeKeysAppend(std::vector<int>& keys, int key, std::string& text) {
    // A list never loaded starts from the placeholder, as every stored list does.
    if (keys.empty()) keys.push_back(0);
    // The text is joined before the push, so the new key must be appended by hand; pushing first
    // would write it twice.
    text = JoinInts(keys, '_') + "_" + engine::NumberText::FormatInt(key);
    keys.push_back(key);
}

}  // namespace

namespace operator_detail {

// percentExp holds a fraction and getCExp the same value as percent text: 300 experience of a
// needed 1200 gives 0.25 and a text for 25. A missing or zero table entry gives 0, which also
// avoids a division by zero.
void RecomputeExpPercent() {
    const std::optional<std::uint32_t> need = NeedFor(Calcr().Characteristics.Level);
    const float fraction =
        need && *need > 0 ? static_cast<float>(Current().CurrentExp) / static_cast<float>(*need)
                          : 0.0f;
    PlayerEntityOperator::percentExp = fraction;
    PlayerEntityOperator::getCExp = engine::NumberText::FormatFixed(fraction * 100.0f, 2, 2);
}

}  // namespace operator_detail

// Adds experience and raises as many levels as it pays for, one per nested call. With 80 held, 100
// needed and 50 added, the total of 130 raises the level and the remaining 30 is added again at
// the new level.
void PlayerEntityOperator::AddExp(std::uint32_t exp, bool submit) {
    const int level = Calcr().Characteristics.Level;
    // The cap is tested first, so a table of exactly the capped levels is never read past.
    if (level >= LevelCap) return;
    const std::optional<std::uint32_t> need = NeedFor(level);
    if (!need) {
        Log::Error(Who() + ": no experience table entry for level " +
                   engine::NumberText::FormatInt(level));
        return;
    }
    CharInfo& c = Current();
    // Summed in 64 bits, since two large 32-bit values would wrap and look like too little for a
    // level.
    const std::uint64_t total = std::uint64_t{c.CurrentExp} + exp;
    // Strictly greater: a total exactly equal to the need stays at the current level as a full
    // bar.
    if (total > *need) {
        // The level is raised before the nested call, which reads it again to find the next need.
        // Otherwise the remainder would be measured against the old entry.
        Calcr().Characteristics.Level = level + 1;
        PlayerSaveHandler::SetLvl(Id(), level + 1);
        c.CurrentExp = 0;
        // The remainder can exceed 32 bits, so it is held at UINT32_MAX before the cast. Submit is
        // true here whatever the caller passed, as the new level has already been sent to storage.
        AddExp(static_cast<std::uint32_t>(std::min<std::uint64_t>(total - *need, UINT32_MAX)),
               true);
        // Runs once for each level gained, after the nested calls return, so two levels give the
        // free points twice. LevelChanged is likewise raised once per level, when the final level
        // is already set.
        AddFp(CharacterStaticInfo::LvlUpFreePoints);
        LevelChanged.Raise();
        return;
    }
    // The total is at most the need here, and the need is a 32-bit value, so the cast loses
    // nothing.
    c.CurrentExp = static_cast<std::uint32_t>(total);
    RecomputeExpPercent();
    ExpChanged.Raise();
    // With submit false the gain stays in the live record only, and storing it is left to the
    // caller.
    if (submit) PlayerSaveHandler::SetExp(Id(), static_cast<int>(c.CurrentExp));
}

// Takes a difference but stores the resulting total, so a negative value spends points.
void PlayerEntityOperator::AddFp(int newpnt) {
    Current().FreePoints += newpnt;
    PlayerSaveHandler::SetFp(Id(), Current().FreePoints);
}

CharCharacteristics PlayerEntityOperator::GetCharacteristics() {
    return CharCharacteristics(Calcr().Characteristics.Level,
                               Calcr().Characteristics.GetAllParameters());
}

// Works on a copy and takes off what worn items add, leaving the calculator untouched.
CharCharacteristics PlayerEntityOperator::GetClearedCharacteristics() {
    CharCharacteristics own = GetCharacteristics();
    for (int s = 0; s <= EquipSlot::LastJewellery; ++s) {
        const std::optional<ItemContainer>& item = Slot(s);
        if (!item || !item->MetaItem) continue;
        // The shield's bonus is in the calculator only while shieldStatAdded is set. Taking it off
        // at other times would push the result below the character's own values.
        if (s == EquipSlot::Shield && !shieldStatAdded) continue;
        const ItemStats stats = item->MetaItem->GetStats(item->State);
        const auto& indices = stats[ItemStats::Characteristics];
        const auto& amounts = stats[ItemStats::Amounts];
        // Index i names the characteristic and amount i the points. Stopping at the shorter list
        // keeps both reads in range: two indices with one amount remove only the first pair.
        for (size_t i = 0; i < indices.size() && i < amounts.size(); ++i)
            own.RemoveParams(indices[i], amounts[i]);
    }
    return own;
}

// The free points change at once, but the calculator waits until the upload completes and the
// posted step runs. In between, the record and the calculator belong to different states. The
// characteristics are captured by value because the caller's object may be gone by then.
void PlayerEntityOperator::SetNewStats(const CharCharacteristics& characteristics, int pnts) {
    Current().FreePoints = pnts;
    PlayerSaveHandler::UploadCharacteristics(
        Id(), characteristics.GetAllParameters(), pnts, [characteristics] {
            operator_detail::Post([characteristics] {
                // The equipment is cleared before the characteristics are replaced and
                // recalculated after, so the recalculation starts from the new values.
                ClearEquiped();
                PlayerEntity::CharacterCalcr.SetCharacteristics(characteristics);
                ReCalculateFullEquiped();
            });
        });
}

// Changes the live calculator only; nothing is stored and no equipment is recalculated.
void PlayerEntityOperator::SetChrParams(const CharCharacteristics& characteristics) {
    Calcr().SetCharacteristics(characteristics);
}

// Stores the whole list rather than the one spell: {3, 8} with 12 added is sent as "3,8,12". It
// does not check for a spell already learned, as BuySpell does.
void PlayerEntityOperator::AddSpell(int metaSpellId) {
    Current().CharacterSpells.push_back(metaSpellId);
    PlayerSaveHandler::AddSpell(Id(), JoinInts(Current().CharacterSpells, ','));
}

void PlayerEntityOperator::AttuneSpell(int slot, int metaSpellId) {
    if (slot < 0 || slot >= AttunedSpellCount) {
        Log::Error(Who() + ": no attuned place " + engine::NumberText::FormatInt(slot));
        return;
    }
    auto& places = Current().AttunedSpells;
    places[static_cast<size_t>(slot)] = metaSpellId;
    // All places are sent each time, so the stored text keeps the position of each spell.
    PlayerSaveHandler::AttuneSpells(Id(), JoinInts({places.begin(), places.end()}, ','));
    SpellsAttuned.Raise();
}

void PlayerEntityOperator::ExecuteSpell(int id) {
    Body().ExecuteSpell(Id(), id);
}

void PlayerEntityOperator::SetKnowCp(const std::string& text) {
    weKnowCP = ReadStoredKeys(Id(), "kncp", text);
}

void PlayerEntityOperator::SetKnowBosses(const std::string& text) {
    weKnowBossProgress = ReadStoredKeys(Id(), "bs", text);
}

// Despite its name this also appends the key to weKnowCP, so calling it twice for one check point
// lists that key twice. MakeSerializedBS does the same to the boss list.
std::string PlayerEntityOperator::MakeSerializedKNCP(int nwCP) {
    std::string text;
    SerializeKeysAppend(weKnowCP, nwCP, text);
    return text;
}

std::string PlayerEntityOperator::MakeSerializedBS(int nwCP) {
    std::string text;
    SerializeKeysAppend(weKnowBossProgress, nwCP, text);
    return text;
}

void PlayerEntityOperator::CheckSendKcps(int key) {
    // A known key sends nothing. The placeholder takes part in this search, so key 0 counts as
    // known once the list holds it.
    if (std::find(weKnowCP.begin(), weKnowCP.end(), key) != weKnowCP.end()) return;
    PlayerSaveHandler::SendKNCP(Id(), MakeSerializedKNCP(key));
}

void PlayerEntityOperator::SendBosses(int key) {
    PlayerSaveHandler::SendBosses(Id(), MakeSerializedBS(key));
}

// Gives one entry per known place, filled in the order of the scene data and empty at the end.
// With keys {0, 4, 9, 6} and scene points 9 and 4, the result is 9, 4 and one empty entry. Without
// scene data all entries are empty.
std::vector<std::optional<TeleportPointData>> PlayerEntityOperator::CollectTPData() {
    // The first entry is the placeholder; the places are the keys after it.
    const size_t places = weKnowCP.size() > 1 ? weKnowCP.size() - 1 : 0;
    std::vector<std::optional<TeleportPointData>> result(places);
    const auto& data = GameData::Current().SceneLocationData;
    if (!data) return result;
    size_t filled = 0;
    for (const TeleportPointData& point : data->TeleportPointData) {
        if (point.key == -1) continue;
        // Starts at 1 to pass the placeholder. The test on filled prevents writing past the result
        // when several scene points share a key.
        for (size_t k = 1; k < weKnowCP.size() && filled < places; ++k)
            if (weKnowCP[k] == point.key) result[filled++] = point;
    }
    return result;
}

void PlayerEntityOperator::SetLstChkPoint(int key) {
    lstCheckPoint = key;
    PlayerSaveHandler::SetLCheckPoint(Id(), key);
}

void PlayerEntityOperator::SetProgress(int progress) {
    Progress = progress;
    PlayerSaveHandler::SetProgress(Id(), progress);
}

void PlayerEntityOperator::SendPosition(const engine::Vector3& position) {
    PlayerSaveHandler::SendPosition(Id(), activeScene, position);
}

void PlayerEntityOperator::SendHealth(int percent) {
    CurrentHealthPercent = percent;
    PlayerSaveHandler::SendHealth(Id(), percent);
}

// Asks storage rather than returning CurrentHealthPercent, and leaves that field unchanged. The
// answer is handed on through Post, so result does not run inside the storage callback.
void PlayerEntityOperator::GetHealth(engine::Action<float> result) {
    PlayerSaveHandler::GetHealth(Id(), [result](int percent) {
        operator_detail::Post([result, percent] { result(static_cast<float>(percent)); });
    });
}

void PlayerEntityOperator::SendDead(int dead, engine::Action<> succes) {
    // The completion may come on the database client's thread; the post is safe from any.
    PlayerSaveHandler::SendDead(Id(), dead, [succes] { operator_detail::Post(succes); });
}

void PlayerEntityOperator::GetStatusDead(engine::Action<int> result) {
    PlayerSaveHandler::GetStatusDead(Id(), [result](int status) {
        operator_detail::Post([result, status] { result(status); });
    });
}

void PlayerEntityOperator::GetPosition(engine::Action<int, const std::string&> result) {
    PlayerSaveHandler::GetPosition(Id(), [result](int scene, const std::string& position) {
        // The position is captured by value: the reference given to the callback need not outlive
        // it, while the posted step runs later.
        operator_detail::Post([result, scene, position] { result(scene, position); });
    });
}

// Takes a third of the experience and gold, rounded down, and never lowers the level. Experience
// 10 becomes 7, and less than 4 is left alone; gold 100 becomes 67, while 2 stays 2 because 2 / 3
// is 0.
void PlayerEntityOperator::DeathPenalty() {
    CharInfo& c = Current();
    if (c.CurrentExp >= 4) {
        c.CurrentExp -= c.CurrentExp / 3;
        PlayerSaveHandler::SetExp(Id(), static_cast<int>(c.CurrentExp));
    }
    c.SetGold(c.GetGold() - c.GetGold() / 3);
    PlayerSaveHandler::SetGold(Id(), c.GetGold());
}

}  // namespace tharnvale
